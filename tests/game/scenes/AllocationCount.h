// Counts the heap allocations of this test executable (operator new is replaced in
// AllocationCount.cpp), so a test can show that steady frames allocate nothing.
#pragma once

namespace scenetest {
long Allocations();
// While on, every allocation prints its call stack (finding what allocates in a frame).
void TraceAllocations(bool on);
}  // namespace scenetest
