// Counts every heap allocation of the benchmark executable (the shared counting allocator,
// engine/alloc, replaces the global operator new). With tracing on, each allocation also prints
// its call stack.
#pragma once

#include "engine/alloc/AllocationCounter.h"

namespace bench {

inline long Allocations() {
    return allocations::Count();
}
// Counts one allocation made outside operator new (a library's own allocator hook).
inline void CountAllocation() {
    allocations::Add();
}
// While on, every allocation writes a backtrace to stderr (finding what allocates in a frame).
inline void TraceAllocations(bool on) {
    allocations::Trace(on);
}

}  // namespace bench
