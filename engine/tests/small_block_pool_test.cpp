// The pool behind actions: blocks that do not overlap, aligned for any object, reused by size.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/base/small_block_pool.h"

using engine::SmallBlockPool;

namespace {

struct Held {
    unsigned char* block;
    size_t size;
};

TEST(SmallBlockPool, LiveBlocksAreAlignedAndApart) {
    // Every size up to past the largest pooled one, twice over, all alive at once.
    std::vector<Held> held;
    for (int round = 0; round < 2; ++round) {
        for (size_t size = 1; size <= SmallBlockPool::kLargest + 40; ++size) {
            auto* block = static_cast<unsigned char*>(SmallBlockPool::allocate(size));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u) << size;
            std::memset(block, static_cast<int>(held.size() & 0xff), size);
            held.push_back({block, size});
        }
    }
    for (size_t i = 0; i < held.size(); ++i)
        for (size_t k = 0; k < held[i].size; ++k)
            ASSERT_EQ(held[i].block[k], static_cast<unsigned char>(i & 0xff)) << i << " " << k;
    for (const Held& h : held) SmallBlockPool::release(h.block, h.size);
    SmallBlockPool::release(nullptr, 8);  // like delete of a null pointer
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(SmallBlockPool, AFreedBlockServesTheNextOfItsSize) {
    void* a = SmallBlockPool::allocate(40);
    void* b = SmallBlockPool::allocate(40);
    SmallBlockPool::release(a, 40);
    EXPECT_EQ(SmallBlockPool::allocate(33), a);  // the same 48-byte class
    void* other = SmallBlockPool::allocate(40);
    EXPECT_NE(other, a);
    EXPECT_NE(other, b);
    for (void* p : {a, b, other}) SmallBlockPool::release(p, 40);
}
#endif

}  // namespace
