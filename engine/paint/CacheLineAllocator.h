#pragma once
// An allocator that starts every array on a cache line, so that a fixed-size record whose size is a
// multiple of the line (a block's points, a texture row's span of a block) never straddles one line
// more than it needs: the default heap starts large arrays 16 bytes into a line.
#include <cstddef>
#include <new>
#include <vector>

namespace Engine {

template <class T>
class CacheLineAllocator {
public:
    using value_type = T;
    static constexpr std::size_t LineBytes = 64;

    CacheLineAllocator() noexcept = default;
    template <class U>
    CacheLineAllocator(const CacheLineAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        return static_cast<T*>(::operator new (count * sizeof(T), std::align_val_t{LineBytes}));
    }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete (p, std::align_val_t{LineBytes}); }

    template <class U>
    bool operator==(const CacheLineAllocator<U>&) const noexcept {
        return true;
    }
};

/// A vector whose elements start on a cache line.
template <class T>
using CacheLineVector = std::vector<T, CacheLineAllocator<T>>;

} // namespace Engine
