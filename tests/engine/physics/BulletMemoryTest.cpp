#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/physics/BulletMemory.h"

namespace {

int g_heapAllocs = 0, g_heapFrees = 0;
void* CountedAlloc(size_t n) {
    ++g_heapAllocs;
    return std::malloc(n);
}
void CountedFree(void* p) {
    ++g_heapFrees;
    std::free(p);
}

// What Bullet makes and ends in play (pairs, contacts, algorithms: blocks of many sizes) reuses
// the blocks it gave back; only blocks too big for the classes reach the heap each time.
TEST(BulletMemoryTest, BlocksMadeAndEndedAgainComeFromTheBlocksGivenBack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer every block goes to the heap";
#endif
    engine::internal::UseBulletBlocks();
    engine::internal::SetBulletHeap(&CountedAlloc, &CountedFree);
    const size_t sizes[] = {1, 16, 24, 100, 500, 3000, 4000, 16000};
    std::vector<void*> held;
    auto round = [&] {
        for (int i = 0; i < 200; ++i)
            for (size_t n : sizes) held.push_back(btAlignedAlloc(n, 16));
        for (void* p : held) {
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        }
        for (void* p : held) btAlignedFree(p);
        held.clear();
    };
    round();  // the first takes slabs
    const int slabs = g_heapAllocs;
    EXPECT_GT(slabs, 0);
    EXPECT_EQ(g_heapFrees, 0);  // slabs stay
    for (int r = 0; r < 5; ++r) round();
    EXPECT_EQ(g_heapAllocs, slabs);
    EXPECT_EQ(g_heapFrees, 0);

    void* big = btAlignedAlloc(100000, 16);
    EXPECT_EQ(g_heapAllocs, slabs + 1);
    btAlignedFree(big);
    EXPECT_EQ(g_heapFrees, 1);
    engine::internal::SetBulletHeap(nullptr, nullptr);
}

}  // namespace
