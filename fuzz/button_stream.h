// How the game fuzzer reads its bytes: one byte is either a button event followed by a short
// advance of the clock, or a plain wait. Every byte value means something, so any mutation of
// an input is another valid session.
//
//   low five bits 0..18   button event: that button; bit 5 set = pressed, clear = released;
//                         bits 6-7 pick how many frames run after it: 0, 1, 3 or 8
//   low five bits 19..31  wait: (low - 18) << (bits 5-7) frames, 1 to 1664
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace arcwing {

struct StreamStep {
    int button = -1;  // -1: a wait only
    bool down = false;
    int framesAfter = 0;
};

inline StreamStep decodeStreamByte(std::uint8_t byte) {
    constexpr std::array<int, 4> kAdvance{0, 1, 3, 8};
    constexpr int kButtons = 19;
    const int low = byte & 0x1F;
    const int high = byte >> 5;
    StreamStep step;
    if (low < kButtons) {
        step.button = low;
        step.down = (high & 1) != 0;
        step.framesAfter = kAdvance[static_cast<std::size_t>(high >> 1)];
    } else {
        step.framesAfter = (low - (kButtons - 1)) << high;
    }
    return step;
}

// The byte for a button event and for a wait, for writing seeds by hand.
constexpr std::uint8_t streamPress(int button, bool down, int advanceIndex) {
    return static_cast<std::uint8_t>(button | (down ? 0x20 : 0) | (advanceIndex << 6));
}
constexpr std::uint8_t streamWait(int units, int shift) {
    return static_cast<std::uint8_t>((18 + units) | (shift << 5));
}

}  // namespace arcwing
