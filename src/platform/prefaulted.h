#pragma once

#include "platform/ordered_work.h"

#include <cstddef>
#include <cstring>
#include <memory>

namespace tarvex {

// An allocator for tables of many megabytes that touches a new block's pages, a piece at a time side by side,
// before handing the block out. On a virtual machine the first touch of a page is the slow part of filling a large
// table (a gigabyte takes one thread seconds), and the table's rows are then made on one thread.
template <typename T>
struct PrefaultedAllocator {
    using value_type = T;

    static constexpr size_t kTouchedFrom = size_t{64} << 20;  // bytes: smaller blocks are handed out as they come
    static constexpr size_t kPiece = size_t{16} << 20;

    PrefaultedAllocator() = default;
    template <typename U>
    PrefaultedAllocator(const PrefaultedAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        T* block = std::allocator<T>().allocate(n);
        const size_t bytes = n * sizeof(T);
        if (bytes >= kTouchedFrom) {
            auto* raw = reinterpret_cast<unsigned char*>(block);
            InPieces(bytes, kPiece, [raw](size_t begin, size_t end) { std::memset(raw + begin, 0, end - begin); });
        }
        return block;
    }
    void deallocate(T* block, size_t n) noexcept { std::allocator<T>().deallocate(block, n); }

    template <typename U>
    bool operator==(const PrefaultedAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace tarvex
