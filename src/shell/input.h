// The console's buttons, known by their index 0..18, turned into the held flags, press
// counters and direction flags the game reads once per frame.
#pragma once

#include <array>
#include <cstdint>

#include "shell/sdl_compat.h"

namespace arcwing {

struct GameState;

inline constexpr int kButtonCount = 19;

// What each button does in the game.
enum Button : int {
    ButtonUp = 0,
    ButtonUpLeft = 1,
    ButtonLeft = 2,
    ButtonDownLeft = 3,
    ButtonDown = 4,
    ButtonDownRight = 5,
    ButtonRight = 6,
    ButtonUpRight = 7,
    ButtonStart = 8,  // start, pause, continue
    ButtonCoin = 9,
    ButtonVolumeUp = 10,
    ButtonVolumeDown = 11,  // with the modifier on the title screen: quit
    ButtonFire = 12,
    ButtonTurn = 13,     // title screen: turned controls
    ButtonAbandon = 14,  // with the modifier during play: back to the title
    ButtonBomb = 15,
    ButtonBombAlt = 16,
    ButtonFireAlt = 17,
    ButtonModifier = 18,
};

struct InputState {
    std::array<std::int32_t, 8> padHeld{};  // raw state of the eight direction buttons
    std::int32_t moveUp = 0, moveDown = 0, moveLeft = 0, moveRight = 0;
    std::array<std::int32_t, kButtonCount> held{};        // buttons 8..18
    std::array<std::int32_t, kButtonCount> pressCount{};  // buttons 8..17

    // A press: held, and seen for the first time (the counter is exactly 1).
    bool pressed(int button) const { return held[button] == 1 && pressCount[button] == 1; }
};

void buttonDown(InputState& input, int button);
void buttonUp(InputState& input, int button);

// Feeds one SDL event; only joystick button events change anything.
void handleEvent(InputState& input, const SDL_Event& event);

// Unpaused play frames: the counters of held buttons grow, which drives the fire auto-repeat.
void advancePressCounters(InputState& input);

// Moves the ship 5 pixels along each axis whose direction flag is on.
void moveShip(GameState& game);

}  // namespace arcwing
