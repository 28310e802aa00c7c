/*
 * Serves small blocks from per-thread free lists, one for each size class. allocate reuses a freed
 * block of the class or cuts a new one from the thread's chunk; release pushes the block onto the
 * list of the thread that calls it, so this state needs no lock. Sizes over kLargest, and all
 * sizes when BRISK_HEAP_BLOCKS is defined, go to the global heap, where AddressSanitizer can watch
 * each block.
 */
#include "engine/base/small_block_pool.h"

#if defined(__SANITIZE_ADDRESS__)
#define BRISK_HEAP_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRISK_HEAP_BLOCKS 1
#endif
#endif

namespace engine {

#ifdef BRISK_HEAP_BLOCKS

void* SmallBlockPool::allocate(size_t size) {
    return ::operator new(size);
}

void SmallBlockPool::release(void* block, size_t) noexcept {
    ::operator delete(block);
}

#else

namespace {

constexpr size_t kGrain = alignof(std::max_align_t);
constexpr size_t kClasses = SmallBlockPool::kLargest / kGrain;
constexpr size_t kChunk = 16 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible, so objects destroyed at exit may still give their blocks back.
struct Lists {
    FreeBlock* heads[kClasses];
    char* cursor;
    char* end;
};
thread_local Lists t_lists;

// With a grain of 16, sizes 0 to 16 share class 0 and 17 to 32 share class 1, whose blocks are 32
// bytes.
size_t sizeClassOf(size_t size) {
    return size == 0 ? 0 : (size - 1) / kGrain;
}

}  // namespace

void* SmallBlockPool::allocate(size_t size) {
    if (size > kLargest) return ::operator new(size);
    const size_t sizeClass = sizeClassOf(size);
    Lists& lists = t_lists;
    if (FreeBlock* block = lists.heads[sizeClass]) {
        lists.heads[sizeClass] = block->next;
        return block;
    }
    const size_t bytes = (sizeClass + 1) * kGrain;
    if (static_cast<size_t>(lists.end - lists.cursor) < bytes) {
        // The old chunk's tail (under a block) stays unused; chunks are never given back.
        lists.cursor = static_cast<char*>(::operator new(kChunk));
        lists.end = lists.cursor + kChunk;
    }
    void* block = lists.cursor;
    lists.cursor += bytes;
    return block;
}

void SmallBlockPool::release(void* block, size_t size) noexcept {
    if (!block) return;
    if (size > kLargest) {
        ::operator delete(block);
        return;
    }
    // The size must fall in the class the block was allocated from: a larger one would later hand
    // it out as more bytes than it has.
    const size_t sizeClass = sizeClassOf(size);
    Lists& lists = t_lists;
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = lists.heads[sizeClass];
    lists.heads[sizeClass] = freed;
}

#endif

}  // namespace engine
