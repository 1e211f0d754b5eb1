/*
 * Replaces the global operator new and delete with versions over malloc and free, and adds one to
 * an atomic counter per allocation made through them. While tracing is on, operator new also
 * writes its call stack to stderr before it takes the memory.
 */
#include "support/AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocations{0};
std::atomic<bool> gTrace{false};
// backtrace may itself allocate and come back here through operator new, so the flag stops the
// recursion; being per thread, it leaves traces on other threads alone.
thread_local bool gInTrace = false;

void Trace() {
    if (!gTrace.load(std::memory_order_relaxed) || gInTrace) return;
    gInTrace = true;
    void* frames[24];
    const int n = backtrace(frames, 24);
    static const char kLine[] = "--- allocation\n";
    (void)!write(2, kLine, sizeof kLine - 1);
    backtrace_symbols_fd(frames, n, 2);
    gInTrace = false;
}
}  // namespace

namespace bench {
long Allocations() {
    return gAllocations.load();
}
void CountAllocation() {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
}
void TraceAllocations(bool on) {
    gTrace = on;
}
}  // namespace bench

// GCC 12 pairs the inlined library deletes with malloc and warns; the pair is consistent here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    Trace();
    // malloc(0) may return null, which would read as a failure, so zero asks for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
