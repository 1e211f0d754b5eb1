// The counting allocator: linked into an executable (benchmarks, tests, the desktop game), it
// counts every heap allocation the process makes, so a benchmark, a test or the developers'
// overlay can show that a steady frame allocates nothing. The global operator new is replaced
// (under AddressSanitizer its allocator hooks count instead, new and malloc alike). Not part of
// the engine library: only executables that want the count link it.
#pragma once

namespace allocations {

// Heap allocations since the process started.
long Count();
// Counts one allocation made outside operator new (a library's own allocator hook).
void Add();
// While on, every allocation writes its call stack to stderr (finding what allocates in a frame).
void Trace(bool on);

}  // namespace allocations
