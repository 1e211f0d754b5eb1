// Counts every heap allocation of the benchmark executable (the global operator new is replaced
// in AllocationCounter.cpp). With tracing on, each allocation also prints its call stack.
#pragma once

#include <atomic>

namespace bench {

long Allocations();
// Counts one allocation made outside operator new (a library's own allocator hook).
void CountAllocation();
// While on, every allocation writes a backtrace to stderr (finding what allocates in a frame).
void TraceAllocations(bool on);

}  // namespace bench
