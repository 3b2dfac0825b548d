#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace Engine {

// A table of plain values whose front can be dropped without moving the rest. Its elements sit in
// a store twice their count long; a slide moves the start on, and only once the room behind them
// runs out do they move back to the store's front, in one block. A road's window moves on by one
// point at every step and its tables with it: one block move in a window's length of steps
// instead of one at every step.
template <class T> class SlidingTable {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    [[nodiscard]] size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] T* begin() { return store_.data() + start_; }
    [[nodiscard]] T* end() { return begin() + size_; }
    [[nodiscard]] const T* begin() const { return store_.data() + start_; }
    [[nodiscard]] const T* end() const { return begin() + size_; }
    [[nodiscard]] T& operator[](size_t i) { return store_[start_ + i]; }
    [[nodiscard]] const T& operator[](size_t i) const { return store_[start_ + i]; }
    [[nodiscard]] T& at(size_t i) { return i < size_ ? (*this)[i] : OutOfRange(); }
    [[nodiscard]] const T& at(size_t i) const { return i < size_ ? (*this)[i] : OutOfRange(); }
    [[nodiscard]] T& back() { return store_[start_ + size_ - 1]; }
    [[nodiscard]] const T& back() const { return store_[start_ + size_ - 1]; }

    // Keeps the first elements as std::vector::resize does; new ones are value-initialised.
    // Allocates only when the count grows past the store's half.
    void resize(size_t count, const T& fill = T{}) {
        if (start_ + count > store_.size()) Compact();
        if (count > store_.size()) store_.resize(2 * count);
        if (count > size_) std::fill(begin() + size_, begin() + count, fill);
        size_ = count;
    }
    void clear() { size_ = start_ = 0; }

    // Drops the first `count` elements and adds as many at the end, their values unset: the
    // caller lays them. The count stays.
    void Slide(size_t count) {
        if (count >= size_) {
            start_ = 0;
            return;
        }
        if (start_ + count + size_ > store_.size()) {
            std::memmove(store_.data(), begin() + count, (size_ - count) * sizeof(T));
            start_ = 0;
        } else {
            start_ += count;
        }
    }

private:
    [[noreturn]] static T& OutOfRange() { throw std::out_of_range("SlidingTable::at"); }
    void Compact() {
        if (start_ == 0) return;
        std::memmove(store_.data(), begin(), size_ * sizeof(T));
        start_ = 0;
    }

    std::vector<T> store_;
    size_t start_ = 0;
    size_t size_ = 0;
};

} // namespace Engine
