#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <type_traits>
#include <vector>

namespace kesta {

/// An array of fixed capacity, indexed from 1 and bounds-checked unless NDEBUG is set.
/// Large ones live on the heap, so a struct of them may stand on the stack.
template <class T, int Capacity>
class Array1 {
public:
    Array1()
    {
        if constexpr (OnHeap) items_.resize(Capacity);
    }

    T& operator[](int index)
    {
        assert(index >= 1 && index <= Capacity);
        return items_[index - 1];
    }
    const T& operator[](int index) const
    {
        assert(index >= 1 && index <= Capacity);
        return items_[index - 1];
    }

    /// Gives `value` to the elements from index `first` on; to none if `first` lies beyond the last.
    void Fill(const T& value, int first = 1)
    {
        assert(first >= 1);
        if (first <= Capacity) std::fill(begin() + (first - 1), end(), value);
    }

    static constexpr int size() { return Capacity; }
    T* begin() { return items_.data(); }
    T* end() { return items_.data() + Capacity; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + Capacity; }

    bool operator==(const Array1&) const = default;

private:
    static constexpr bool OnHeap = sizeof(T) * Capacity > 4096;
    std::conditional_t<OnHeap, std::vector<T>, std::array<T, Capacity>> items_{};
};

}  // namespace kesta
