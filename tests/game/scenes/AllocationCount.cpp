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
void Count() {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    Trace();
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

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer its own allocator must pair every new with its delete: count through its
// hooks instead of replacing operator new (they see every heap allocation, new and malloc alike).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
namespace {
void OnMalloc(const volatile void*, size_t) {
    Count();
}
void OnFree(const volatile void*) {}
const int gHooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}  // namespace
#else
// GCC 12 pairs the inlined library deletes with malloc and warns; the pair is consistent here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    Count();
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
#endif
