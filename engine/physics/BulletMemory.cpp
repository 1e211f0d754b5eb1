#include "engine/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <vector>

namespace engine::internal {

namespace {

// Bullet aligns inside what it gets (it asks for the size plus room to align), so blocks only need
// the heap's own alignment: every size is a multiple of 16.
constexpr size_t kSizes[] = {16,  32,   48,   64,   96,   128,  192,  256,  384,   512,
                             768, 1024, 1536, 2048, 3072, 4096, 6144, 8192, 12288, 16384};
constexpr size_t kClasses = std::size(kSizes);
constexpr size_t kSlabBytes = 64 * 1024;

struct Slab {
    uintptr_t begin, end;
    size_t cls;
};

struct Blocks {
    std::mutex lock;
    void* free[kClasses] = {};  // each free block holds the next
    std::vector<Slab> slabs;    // by address
    void* (*heapAlloc)(size_t) = &std::malloc;
    void (*heapFree)(void*) = &std::free;
};

// Never destroyed: Bullet's objects in static storage give their blocks back after exit starts.
Blocks& TheBlocks() {
    static Blocks* b = new Blocks;
    return *b;
}

size_t ClassOf(size_t n) {
    size_t c = 0;
    while (c < kClasses && kSizes[c] < n) ++c;
    return c;
}

bool NewSlab(Blocks& b, size_t cls) {
    char* mem = static_cast<char*>(b.heapAlloc(kSlabBytes));
    if (!mem) return false;
    const size_t size = kSizes[cls];
    const size_t count = kSlabBytes / size;
    for (size_t i = count; i-- > 0;) {
        void* block = mem + i * size;
        *static_cast<void**>(block) = b.free[cls];
        b.free[cls] = block;
    }
    const Slab s{reinterpret_cast<uintptr_t>(mem), reinterpret_cast<uintptr_t>(mem) + kSlabBytes, cls};
    b.slabs.insert(std::upper_bound(b.slabs.begin(), b.slabs.end(), s,
                                    [](const Slab& x, const Slab& y) { return x.begin < y.begin; }),
                   s);
    return true;
}

[[maybe_unused]] void* Alloc(size_t n) {
    Blocks& b = TheBlocks();
    const size_t cls = ClassOf(n);
    if (cls == kClasses) return b.heapAlloc(n);
    std::lock_guard<std::mutex> guard(b.lock);
    if (!b.free[cls] && !NewSlab(b, cls)) return nullptr;
    void* block = b.free[cls];
    b.free[cls] = *static_cast<void**>(block);
    return block;
}

[[maybe_unused]] void Free(void* p) {
    if (!p) return;
    Blocks& b = TheBlocks();
    {
        std::lock_guard<std::mutex> guard(b.lock);
        const uintptr_t a = reinterpret_cast<uintptr_t>(p);
        auto it = std::upper_bound(b.slabs.begin(), b.slabs.end(), a,
                                   [](uintptr_t x, const Slab& s) { return x < s.begin; });
        if (it != b.slabs.begin() && a < (--it)->end) {
            *static_cast<void**>(p) = b.free[it->cls];
            b.free[it->cls] = p;
            return;
        }
    }
    b.heapFree(p);  // too big for a class, or taken before the blocks were in place
}

// Under AddressSanitizer every block goes to the heap, so misuse of freed memory is still seen.
[[maybe_unused]] void* HeapAlloc(size_t n) {
    return TheBlocks().heapAlloc(n);
}
[[maybe_unused]] void HeapFree(void* p) {
    if (p) TheBlocks().heapFree(p);
}

}  // namespace

void UseBulletBlocks() {
    static const bool installed = [] {
#if defined(__SANITIZE_ADDRESS__)
        btAlignedAllocSetCustom(&HeapAlloc, &HeapFree);
#else
        btAlignedAllocSetCustom(&Alloc, &Free);
#endif
        return true;
    }();
    (void)installed;
}

void SetBulletHeap(void* (*alloc)(size_t), void (*free)(void*)) {
    Blocks& b = TheBlocks();
    std::lock_guard<std::mutex> guard(b.lock);
    b.heapAlloc = alloc ? alloc : &std::malloc;
    b.heapFree = free ? free : &std::free;
}

}  // namespace engine::internal
