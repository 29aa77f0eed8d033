// The desktop's keyboard, gamepad and window events, turned into the console's button events
// before the game sees them: the game itself only knows buttons 0..18.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "arcade/bindings.h"
#include "arcade/button_events.h"
#include "arcade/front_end_rules.h"
#include "arcade/presentation.h"
#include "shell/input.h"

namespace arcwing {

// Feeds events into the game's input, as the console's joystick would.
void applyButtonEvents(const ButtonEvents& events, InputState& input);

class DesktopInput {
  public:
    explicit DesktopInput(const Bindings& bindings = defaultBindings()) : bindings_(bindings) {
        keyHeld_.fill({-1, -1});
        for (Pad& pad : pads_) pad.free();
    }

    // Call once per frame before the frame's events: lets go of the buttons that were pressed
    // and released between two frames (a quick tap, a lost focus's start press), now that a
    // frame has seen them down.
    void beginFrame(ButtonEvents& out);

    // Translates one SDL event into button events for the game shown as view.
    DesktopRequest handle(const SDL_Event& event, const GameView& view, ButtonEvents& out);

    // Directions are turned for the picture the player sees. Changing it lets go of every
    // button, so no direction stays held under its old meaning.
    void setPresentation(Presentation p, ButtonEvents& out);
    Presentation presentation() const { return presentation_; }

    // Lets go of every button the front-end holds down.
    void releaseAll(ButtonEvents& out);

    // New bindings (from the options screen), after letting go of every button.
    void setBindings(const Bindings& bindings, ButtonEvents& out) {
        releaseAll(out);
        bindings_ = bindings;
    }
    const Bindings& bindings() const { return bindings_; }

    static constexpr int kStickDeadZone = 12000;  // of 32767
    // The pad buttons and the left stick are read from SDL's game controllers (their standard
    // layout); raw joystick events are not the front-end's. Several pads play at once, each
    // remembering what it holds; a pad pulled out lets go of that and pauses play as a lost
    // focus does. Pads beyond kMaxPads in use at once are not heard.
    static constexpr int kMaxPads = 8;

  private:
    using Held = std::array<std::int8_t, 2>;  // console buttons a key or pad button holds

    void press(int button, ButtonEvents& out);
    void release(int button, ButtonEvents& out);
    Held holdAction(Action action, const GameView& view, ButtonEvents& out);
    void releaseHeld(Held& held, ButtonEvents& out);
    // What one pad holds, by its SDL instance id (-1: the slot is free).
    struct Pad {
        SDL_JoystickID id;
        std::array<Held, kPadButtonCount> held;
        std::array<int, 2> stickHeld;  // per axis of the left stick: the button held
        void free() {
            id = -1;
            held.fill({-1, -1});
            stickHeld = {-1, -1};
        }
    };

    Pad* padFor(SDL_JoystickID id);  // its slot, claiming a free one; nullptr when all are taken
    void releasePad(Pad& pad, ButtonEvents& out);
    void stick(Pad& pad, int axis, int value, ButtonEvents& out);
    void pauseAsIfFocusLost(const GameView& view, ButtonEvents& out);
    void focusLost(const GameView& view, ButtonEvents& out);

    Bindings bindings_;
    Presentation presentation_ = Presentation::Upright;
    // Several keys and pad buttons can drive one console button: it goes down with the first
    // and up with the last.
    std::array<int, kButtonCount> holders_{};
    // What each key and pad button pressed, so its release lets go of exactly that, whatever
    // the screen or presentation has become since.
    std::array<Held, kKeySlots> keyHeld_;  // by keySlot
    std::array<Pad, kMaxPads> pads_;
    // Buttons that went down since the last frame began, and releases held for the next frame.
    std::array<bool, kButtonCount> downThisFrame_{}, upNextFrame_{};
};

}  // namespace arcwing
