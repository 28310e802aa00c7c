#pragma once
// Blocks of up to 256 bytes for objects that are made and dropped by the hundred a second
// (actions and their lists): kept on free lists by size instead of going back to malloc, whose
// per-thread caches such bursts overflow. A block freed goes back to the freeing thread's
// lists; the pool keeps at most as many blocks as were once alive together. Builds with
// AddressSanitizer use the ordinary heap, so they still see a block used after it is freed.

#include <cstddef>
#include <new>

namespace engine {

class SmallBlockPool {
public:
    static constexpr size_t kLargest = 256;
    // Larger blocks come from the ordinary heap, and go back to it through release().
    static void* allocate(size_t size);
    // `size` is the one the block was asked for with.
    static void release(void* block, size_t size) noexcept;
};

// For the containers of pooled objects.
template <class T>
struct SmallBlockAllocator {
    using value_type = T;
    SmallBlockAllocator() = default;
    template <class U>
    SmallBlockAllocator(const SmallBlockAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(SmallBlockPool::allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { SmallBlockPool::release(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const SmallBlockAllocator<U>&) const {
        return true;
    }
};

}  // namespace engine
