// Button events into held flags, press counters and the four direction flags.
#include "shell/input.h"

#include "shell/game_state.h"

namespace arcwing {
namespace {

inline constexpr int kShipStep = 50;  // tenths of a pixel per frame and axis

// The directions each pad button drives, in the order up, down, left, right.
struct PadDirections {
    bool up, down, left, right;
};
inline constexpr std::array<PadDirections, 8> kPadDirections{{
    {true, false, false, false},  // 0 up
    {true, false, true, false},   // 1 up-left
    {false, false, true, false},  // 2 left
    {false, true, true, false},   // 3 down-left
    {false, true, false, false},  // 4 down
    {false, true, false, true},   // 5 down-right
    {false, false, false, true},  // 6 right
    {true, false, false, true},   // 7 up-right
}};

// Buttons whose counter grows while held on unpaused play frames, in the order they advance.
inline constexpr std::array<int, 10> kCountedButtons{12, 15, 14, 13, 11, 10, 9, 8, 17, 16};

void releasePad(InputState& in, int b) {
    in.padHeld[b] = 0;
    // A straight direction stays on while a diagonal that shares it is held; releasing a
    // diagonal always drops both of its directions.
    switch (b) {
        case ButtonUp:
            if (!in.padHeld[ButtonUpLeft] && !in.padHeld[ButtonUpRight])
                in.moveUp = 0;
            break;
        case ButtonLeft:
            if (!in.padHeld[ButtonUpLeft] && !in.padHeld[ButtonDownLeft])
                in.moveLeft = 0;
            break;
        case ButtonDown:
            if (!in.padHeld[ButtonDownLeft] && !in.padHeld[ButtonDownRight])
                in.moveDown = 0;
            break;
        case ButtonRight:
            if (!in.padHeld[ButtonUpRight] && !in.padHeld[ButtonDownRight])
                in.moveRight = 0;
            break;
        default: {
            const PadDirections& d = kPadDirections[b];
            if (d.up)
                in.moveUp = 0;
            if (d.down)
                in.moveDown = 0;
            if (d.left)
                in.moveLeft = 0;
            if (d.right)
                in.moveRight = 0;
            break;
        }
    }
}

}  // namespace

void buttonDown(InputState& in, int b) {
    if (b < 0 || b >= kButtonCount) {
        return;
    }
    if (b < 8) {
        in.padHeld[b] = 1;
        const PadDirections& d = kPadDirections[b];
        if (d.up)
            in.moveUp = 1;
        if (d.down)
            in.moveDown = 1;
        if (d.left)
            in.moveLeft = 1;
        if (d.right)
            in.moveRight = 1;
        return;
    }
    in.held[b] = 1;
    if (b != ButtonModifier) {
        in.pressCount[b] += 1;
    }
}

void buttonUp(InputState& in, int b) {
    if (b < 0 || b >= kButtonCount) {
        return;
    }
    if (b < 8) {
        releasePad(in, b);
    } else {
        in.held[b] = 0;
        in.pressCount[b] = 0;
    }
    // Straight directions still held take over again, except the one just released.
    if (in.padHeld[ButtonUp] && b != ButtonUp)
        in.moveUp = 1;
    if (in.padHeld[ButtonDown])
        in.moveDown = 1;
    if (in.padHeld[ButtonLeft])
        in.moveLeft = 1;
    if (in.padHeld[ButtonRight])
        in.moveRight = 1;
}

void handleEvent(InputState& in, const SDL_Event& event) {
    if (event.type == SDL_JOYBUTTONDOWN) {
        buttonDown(in, event.jbutton.button);
    } else if (event.type == SDL_JOYBUTTONUP) {
        buttonUp(in, event.jbutton.button);
    }
}

void advancePressCounters(InputState& in) {
    for (const int b : kCountedButtons) {
        if (in.held[b] == 1) {
            in.pressCount[b] += 1;
        }
    }
}

void moveShip(GameState& game) {
    const InputState& in = game.input;
    PlayerShip& ship = game.ship;
    // Turned controls rotate every direction a quarter turn, for the console held on its side.
    const bool turned = game.turnedControls != 0;
    if (in.moveUp)
        turned ? ship.moveX(kShipStep) : ship.moveY(-kShipStep);
    if (in.moveDown)
        turned ? ship.moveX(-kShipStep) : ship.moveY(kShipStep);
    if (in.moveLeft)
        turned ? ship.moveY(-kShipStep) : ship.moveX(-kShipStep);
    if (in.moveRight)
        turned ? ship.moveY(kShipStep) : ship.moveX(kShipStep);
}

}  // namespace arcwing
