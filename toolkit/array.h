// Array values: one owned block holding the number of dimensions, the size of each dimension and
// then the elements, last subscript varying fastest. Subscripts start at 1 and every access is
// checked; a subscript out of range is a fatal error, not undefined behaviour.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "toolkit/toolkit.h"

namespace tk {

// A null block_ is the empty state, reached by default construction, Release or being moved from.
// Copying duplicates the whole block, while moving hands over the pointer, so two arrays do not
// share storage. The element position and count are worked out from the header each time, so the
// header must keep matching the allocated size.
template <class T>
class Array {
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied as bytes");
    static_assert(alignof(T) <= alignof(std::int32_t), "elements follow the 32-bit header");

  public:
    Array() = default;

    // A new array of the given dimension sizes, every element zero.
    static Array Make(std::initializer_list<int> sizes) {
        // Starting at 1 lets the sizes multiply up: sizes 3 and 4 with a 4-byte T give 12
        // elements, a header of 3 integers and a block of 60 bytes. A size of zero gives no
        // elements, but the header is still allocated, so the result is not null.
        std::size_t count = 1;
        for (int size : sizes) {
            if (size < 0) {
                FatalError("array dimension below zero");
            }
            count *= static_cast<std::size_t>(size);
        }
        Array array;
        const std::size_t header = 1 + sizes.size();
        array.block_ = Allocate(header * sizeof(std::int32_t) + count * sizeof(T));
        std::memset(array.block_, 0, header * sizeof(std::int32_t) + count * sizeof(T));
        array.block_[0] = static_cast<std::int32_t>(sizes.size());
        std::int32_t* dim = array.block_ + 1;
        for (int size : sizes) {
            *dim++ = size;
        }
        return array;
    }

    Array(const Array& other) : block_(other.block_ != nullptr ? Duplicate(other) : nullptr) {}
    Array(Array&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    Array& operator=(const Array& other) {
        if (this != &other) {
            // The copy is complete before the swap, and its destructor then frees the old block.
            Array copy(other);
            std::swap(block_, copy.block_);
        }
        return *this;
    }
    Array& operator=(Array&& other) noexcept {
        // After the swap the source holds this array's former block, which is freed when the
        // source is released or destroyed.
        std::swap(block_, other.block_);
        return *this;
    }
    ~Array() { Release(); }

    // Frees the block; the array is null afterwards.
    void Release() {
        // Freeing a null pointer does nothing, so releasing twice or destroying a moved-from array
        // is harmless.
        std::free(block_);
        block_ = nullptr;
    }

    bool IsNull() const { return block_ == nullptr; }
    int Dimensions() const { return block_ != nullptr ? block_[0] : 0; }
    // Size of dimension d, counted from 1.
    int Size(int d) const {
        // A null array has 0 dimensions, so every d fails here before block_ is read.
        if (d < 1 || d > Dimensions()) {
            FatalError("array dimension out of range");
        }
        return block_[d];
    }
    std::size_t Count() const {
        std::size_t count = block_ != nullptr ? 1 : 0;
        for (int d = 1; d <= Dimensions(); ++d) {
            count *= static_cast<std::size_t>(block_[d]);
        }
        return count;
    }

    template <class... Subscripts>
    T& operator()(Subscripts... subscripts) {
        return Elements()[Offset({static_cast<int>(subscripts)...})];
    }
    template <class... Subscripts>
    const T& operator()(Subscripts... subscripts) const {
        return Elements()[Offset({static_cast<int>(subscripts)...})];
    }

    // The element area, in storage order.
    T* Elements() { return reinterpret_cast<T*>(block_ + 1 + Dimensions()); }
    const T* Elements() const { return reinterpret_cast<const T*>(block_ + 1 + Dimensions()); }

  private:
    static std::int32_t* Allocate(std::size_t bytes) {
        auto* block = static_cast<std::int32_t*>(std::malloc(bytes));
        if (block == nullptr) {
            FatalError("out of memory");
        }
        return block;
    }

    static std::int32_t* Duplicate(const Array& other) {
        const std::size_t bytes =
            (1 + other.Dimensions()) * sizeof(std::int32_t) + other.Count() * sizeof(T);
        std::int32_t* block = Allocate(bytes);
        std::memcpy(block, other.block_, bytes);
        return block;
    }

    std::size_t Offset(std::initializer_list<int> subscripts) const {
        // Matching the count first keeps the size pointer below within the header.
        if (block_ == nullptr || static_cast<int>(subscripts.size()) != block_[0]) {
            FatalError("array accessed with the wrong number of subscripts");
        }
        std::size_t offset = 0;
        const std::int32_t* size = block_ + 1;
        for (int subscript : subscripts) {
            if (subscript < 1 || subscript > *size) {
                FatalError("array subscript out of range");
            }
            // Each step scales the offset so far by the current dimension, then adds the
            // zero-based subscript. In a 3 by 4 array, (2, 3) gives 1, then 1 * 4 + 2 = 6; the
            // last element, (3, 4), gives 11.
            offset =
                offset * static_cast<std::size_t>(*size) + static_cast<std::size_t>(subscript - 1);
            ++size;
        }
        return offset;
    }

    std::int32_t* block_ = nullptr;
};

}  // namespace tk
