#include "tests/game/scenes/AllocationCount.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocations{0};
bool gTracing = false;
void Trace() {
    if (!gTracing) return;
    gTracing = false;
    void* frames[20];
    const int n = backtrace(frames, 20);
    (void)!write(2, "--- alloc\n", 10);
    backtrace_symbols_fd(frames, n, 2);
    gTracing = true;
}
}  // namespace

namespace scenetest {
long Allocations() {
    return gAllocations.load();
}
void TraceAllocations(bool on) {
    gTracing = on;
}
}  // namespace scenetest

// GCC 12 pairs the inlined library deletes with malloc and warns; the pair is consistent here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    Trace();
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
