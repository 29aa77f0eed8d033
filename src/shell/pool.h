// A fixed pool filled through a cursor: a spawn takes the slot at the cursor, whatever it
// holds, and the cursor moves on, wrapping at the end.
#pragma once

#include <array>
#include <cstdint>

namespace arcwing {

template <typename T, int N>
struct Ring {
    static constexpr int kSize = N;
    std::array<T, N> slots{};
    std::int32_t cursor = 0;

    T& take() {
        T& slot = slots[cursor];
        cursor = (cursor + 1) % N;
        return slot;
    }
    T& operator[](int i) { return slots[i]; }
    const T& operator[](int i) const { return slots[i]; }
    auto begin() { return slots.begin(); }
    auto end() { return slots.end(); }
    auto begin() const { return slots.begin(); }
    auto end() const { return slots.end(); }
};

}  // namespace arcwing
