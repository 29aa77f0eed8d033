// Desktop key and gamepad mapping.
#include "platform/desktop_input.h"

namespace arcwing {
namespace {

// Turns SDL key, gamepad button and stick events into presses and releases of console buttons. The
// tables say which buttons an input drives, and handle sends each change through press and
// release, which share one holder count per console button. Stick events report a position rather
// than a press, so the last direction of each axis is kept and only a change of direction is
// passed on. Each counted press needs a matching release, otherwise a button stays down.
struct KeyBinding {
    SDLKey key;
    int first, second;  // console buttons; second is -1 when the key drives one button
};

// The default keys. Arrows give the four directions (two together make a diagonal), the
// keypad corners the diagonals themselves.
inline constexpr std::array<KeyBinding, 27> kKeyBindings{{
    {SDLK_UP, ButtonUp, -1},
    {SDLK_DOWN, ButtonDown, -1},
    {SDLK_LEFT, ButtonLeft, -1},
    {SDLK_RIGHT, ButtonRight, -1},
    {SDLK_KP7, ButtonUpLeft, -1},
    {SDLK_KP9, ButtonUpRight, -1},
    {SDLK_KP1, ButtonDownLeft, -1},
    {SDLK_KP3, ButtonDownRight, -1},
    {SDLK_z, ButtonFire, -1},
    {SDLK_SPACE, ButtonFire, -1},
    {SDLK_a, ButtonFireAlt, -1},
    {SDLK_x, ButtonBomb, -1},
    {SDLK_s, ButtonBombAlt, -1},
    {SDLK_RETURN, ButtonStart, -1},
    {SDLK_KP_ENTER, ButtonStart, -1},
    {SDLK_1, ButtonStart, -1},
    {SDLK_p, ButtonStart, -1},
    {SDLK_5, ButtonCoin, -1},
    {SDLK_c, ButtonCoin, -1},
    {SDLK_TAB, ButtonTurn, -1},
    {SDLK_PLUS, ButtonVolumeUp, -1},
    {SDLK_EQUALS, ButtonVolumeUp, -1},
    {SDLK_KP_PLUS, ButtonVolumeUp, -1},
    {SDLK_MINUS, ButtonVolumeDown, -1},
    {SDLK_KP_MINUS, ButtonVolumeDown, -1},
    {SDLK_ESCAPE, ButtonModifier, ButtonVolumeDown},  // quit (on the title screen)
    {SDLK_BACKSPACE, ButtonModifier, ButtonAbandon},  // abandon the game
}};

// Standard gamepad buttons as sdl12-compat's game-controller mode numbers them.
inline constexpr std::array<int, 15> kPadButtons{
    ButtonFire,        // 0 A
    ButtonBomb,        // 1 B
    ButtonFireAlt,     // 2 X
    ButtonBombAlt,     // 3 Y
    ButtonCoin,        // 4 Back
    -1,                // 5 Guide
    ButtonStart,       // 6 Start
    -1,                // 7 left stick press
    -1,                // 8 right stick press
    ButtonVolumeDown,  // 9 left shoulder
    ButtonVolumeUp,    // 10 right shoulder
    ButtonUp,          // 11 d-pad up
    ButtonDown,        // 12 d-pad down
    ButtonLeft,        // 13 d-pad left
    ButtonRight,       // 14 d-pad right
};

// Left stick: axis 0 left/right, axis 1 up/down.
inline constexpr std::array<std::array<int, 2>, 2> kStickButtons{{
    {ButtonLeft, ButtonRight},
    {ButtonUp, ButtonDown},
}};

}  // namespace

// An unbound key returns 0 and leaves buttons as it was, so callers must read only as many slots
// as the returned count. Escape returns 2, Z returns 1.
int buttonsForKey(SDLKey key, std::array<int, 2>& buttons) {
    for (const KeyBinding& binding : kKeyBindings) {
        if (binding.key == key) {
            buttons = {binding.first, binding.second};
            return binding.second < 0 ? 1 : 2;
        }
    }
    return 0;
}

int buttonForPadButton(int padButton) {
    // The number comes from the device and may lie outside the table. Unmapped buttons inside it
    // hold -1 as well, so callers have one value to test.
    if (padButton < 0 || padButton >= static_cast<int>(kPadButtons.size())) {
        return -1;
    }
    return kPadButtons[padButton];
}

void DesktopInput::press(int button, InputState& input) {
    // Only the step from 0 to 1 reaches the game. With Z and then Space held, fire has two
    // holders; letting go of Z leaves one, and only letting go of Space sends the button up.
    if (holders_[button]++ == 0) {
        buttonDown(input, button);
    }
}

void DesktopInput::release(int button, InputState& input) {
    // A release can arrive without a counted press, as when Return comes up after Alt+Return.
    // Going below zero would make the next press miss the step from 0 to 1.
    if (holders_[button] == 0) {
        return;
    }
    if (--holders_[button] == 0) {
        buttonUp(input, button);
    }
}

void DesktopInput::stick(int axis, int value, InputState& input) {
    // The limits themselves count as centre: 12000 gives 0, 12001 gives 1.
    const int direction = value < -kStickDeadZone ? -1 : value > kStickDeadZone ? 1 : 0;
    int& current = stickDirection_[axis];
    // A moving stick sends many events on the same side; counting each as a press would leave
    // holders that one release could not clear.
    if (direction == current) {
        return;
    }
    // The old side is let go before the new one is pressed, because one event can swing the stick
    // from left to right without reporting the centre.
    if (current != 0) {
        release(kStickButtons[axis][current > 0 ? 1 : 0], input);
    }
    if (direction != 0) {
        press(kStickButtons[axis][direction > 0 ? 1 : 0], input);
    }
    current = direction;
}

DesktopRequest DesktopInput::handle(const SDL_Event& event, InputState& input) {
    switch (event.type) {
        case SDL_QUIT:
            return DesktopRequest::CloseWindow;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDLKey key = event.key.keysym.sym;
            const bool down = event.type == SDL_KEYDOWN;
            const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            // Tested before the key lookup because Return is also bound to start; returning here
            // keeps Alt+Return from pressing it.
            if (down && (key == SDLK_F11 || (alt && key == SDLK_RETURN))) {
                return DesktopRequest::ToggleFullscreen;
            }
            std::array<int, 2> buttons{};
            const int count = buttonsForKey(key, buttons);
            if (down) {
                for (int i = 0; i < count; ++i) press(buttons[i], input);
            } else {
                // Released in reverse order, so the modifier of a combination is held for as long
                // as its partner: Escape presses modifier then volume down, and releases volume
                // down first.
                for (int i = count - 1; i >= 0; --i) release(buttons[i], input);
            }
            return DesktopRequest::None;
        }
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP: {
            const int button = buttonForPadButton(event.jbutton.button);
            // Unmapped buttons give -1, which must not be used as an index into holders_.
            if (button >= 0) {
                event.type == SDL_JOYBUTTONDOWN ? press(button, input) : release(button, input);
            }
            return DesktopRequest::None;
        }
        case SDL_JOYAXISMOTION:
            // stickDirection_ and kStickButtons have entries for axes 0 and 1 only.
            if (event.jaxis.axis < 2) {
                stick(event.jaxis.axis, event.jaxis.value, input);
            }
            return DesktopRequest::None;
        default:
            return DesktopRequest::None;
    }
}

}  // namespace arcwing
