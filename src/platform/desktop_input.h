// The desktop's keyboard and gamepad, turned into the console's button events before the
// game sees them: the game itself only knows buttons 0..18.
#pragma once

#include <SDL.h>

#include <array>

#include "shell/input.h"

namespace arcwing {

// What a desktop event asks of the front-end besides buttons.
enum class DesktopRequest { None, ToggleFullscreen, CloseWindow };

class DesktopInput {
  public:
    // Translates one SDL event; button changes go straight into the game's input.
    DesktopRequest handle(const SDL_Event& event, InputState& input);

    static constexpr int kStickDeadZone = 12000;  // of 32767

  private:
    void press(int button, InputState& input);
    void release(int button, InputState& input);
    void stick(int axis, int value, InputState& input);

    // Several keys and pad buttons can drive one console button: it goes down with the first
    // and up with the last.
    std::array<int, kButtonCount> holders_{};
    std::array<int, 2> stickDirection_{};  // -1, 0 or +1 per axis of the left stick
};

// The console buttons a key drives (up to two: the quit and abandon keys are combinations);
// returns how many.
int buttonsForKey(SDLKey key, std::array<int, 2>& buttons);

// The console button a standard gamepad button drives, or -1.
int buttonForPadButton(int padButton);

}  // namespace arcwing
