#include "engine/alloc/AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocations{0};
std::atomic<bool> gTrace{false};
thread_local bool gInTrace = false;

void Traced() {
    if (!gTrace.load(std::memory_order_relaxed) || gInTrace) return;
    gInTrace = true;  // backtrace itself may allocate
    void* frames[24];
    const int n = backtrace(frames, 24);
    static const char kLine[] = "--- allocation\n";
    (void)!write(2, kLine, sizeof kLine - 1);
    backtrace_symbols_fd(frames, n, 2);
    gInTrace = false;
}
void Counted() {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    Traced();
}
}  // namespace

namespace allocations {
long Count() {
    return gAllocations.load(std::memory_order_relaxed);
}
void Add() {
    Counted();
}
void Trace(bool on) {
    gTrace = on;
}
}  // namespace allocations

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's allocator must pair every new with its delete: count through its hooks
// instead of replacing operator new (they see every heap allocation, new and malloc alike).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
namespace {
void OnMalloc(const volatile void*, size_t) {
    Counted();
}
void OnFree(const volatile void*) {}
const int gHooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}  // namespace
#else
// GCC 12 pairs the inlined library deletes with malloc and warns; the pair is consistent here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    Counted();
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
