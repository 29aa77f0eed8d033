// Directions as the player sees them on the window, turned into the game's own directions.
// In the upright presentation the game's right edge is the top of the window, so the player's
// "up" is the game's "right"; the other way round for the opposite turn.
#pragma once

#include <array>

#include "arcade/presentation.h"
#include "shell/input.h"

namespace arcwing {

// One row per presentation, one column per direction button as the player means it.
// clang-format off
inline constexpr std::array<std::array<int, 8>, kPresentationCount> kTurnedDirections{{
    // up          up-left          left          down-left        down          down-right       right          up-right
    {ButtonRight,  ButtonUpRight,   ButtonUp,     ButtonUpLeft,    ButtonLeft,   ButtonDownLeft,  ButtonDown,    ButtonDownRight},  // upright
    {ButtonLeft,   ButtonDownLeft,  ButtonDown,   ButtonDownRight, ButtonRight,  ButtonUpRight,   ButtonUp,      ButtonUpLeft},     // upright-other
    {ButtonUp,     ButtonUpLeft,    ButtonLeft,   ButtonDownLeft,  ButtonDown,   ButtonDownRight, ButtonRight,   ButtonUpRight},    // wide
}};
// clang-format on

// Each row turns the whole compass by the same amount: neighbours stay neighbours.
constexpr bool isQuarterTurnTable() {
    for (const auto& row : kTurnedDirections) {
        for (int i = 0; i < 8; ++i) {
            if ((row[i] + 1) % 8 != row[(i + 1) % 8]) {
                return false;
            }
        }
    }
    return true;
}
static_assert(isQuarterTurnTable(), "a presentation's directions must turn as one");

// The game's button for a button the player pressed; buttons other than directions pass.
constexpr int turnDirection(Presentation p, int button) {
    return button >= 0 && button < 8 ? kTurnedDirections[static_cast<int>(p)][button] : button;
}

}  // namespace arcwing
