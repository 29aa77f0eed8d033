// Keys, pad buttons and window events into console buttons.
#include "desktop/desktop_input.h"

#include "desktop/direction_turning.h"

namespace arcwing {
namespace {

// The value -1 marks an empty place. Button numbers start at 0, so the code tests for `>= 0`
// before it presses or releases one.
constexpr std::array<std::int8_t, 2> kNothingHeld{-1, -1};

// Left stick: axis 0 left/right, axis 1 up/down, as the player sees them.
inline constexpr std::array<std::array<int, 2>, 2> kStickButtons{{
    {ButtonLeft, ButtonRight},
    {ButtonUp, ButtonDown},
}};

}  // namespace

// Events are applied in the order they were pushed. The order matters when one list holds both an
// up and a down for the same button: the later one decides how it ends.
void applyButtonEvents(const ButtonEvents& events, InputState& input) {
    for (const ButtonEvent& e : events) {
        e.down ? buttonDown(input, e.button) : buttonUp(input, e.button);
    }
}

// `holders_` counts the inputs that keep a button down, so the game sees one press however many
// there are. With a key and a pad button both on Left the count goes 1, 2, and the second press
// sends nothing; letting one go leaves 1, and the up event waits for 0.
void DesktopInput::press(int button, ButtonEvents& out) {
    if (holders_[button]++ != 0) {
        return;
    }
    // Down, up and down again within one frame: the first press was sent and the up is still
    // pending, so cancelling it leaves the single down event standing.
    if (upNextFrame_[button]) {
        upNextFrame_[button] = false;  // still down in the game: it simply stays down
        return;
    }
    out.push(button, true);
    downThisFrame_[button] = true;
}

void DesktopInput::release(int button, ButtonEvents& out) {
    // A release without a holder is ignored. Counting it would give -1, and the next real press
    // would then find a non-zero count and be swallowed.
    if (holders_[button] == 0) {
        return;
    }
    if (--holders_[button] != 0) {
        return;
    }
    // A button pressed and let go between two frames would never be seen by the game: its
    // release waits for the next frame.
    if (downThisFrame_[button]) {
        upNextFrame_[button] = true;
    } else {
        out.push(button, false);
    }
}

// Presses the buttons an action stands for at this moment and returns them. The caller keeps the
// result, so the later release lets go of the same buttons even if the view, and with it the
// meaning of Pause or Abandon, has changed meanwhile.
DesktopInput::Held DesktopInput::holdAction(Action action, const GameView& view,
                                            ButtonEvents& out) {
    Held held = kNothingHeld;
    EscapeButtons arcade{};
    if (action == Action::Pause) {
        const EscapeButtons buttons = escapeButtons(view);
        held = {static_cast<std::int8_t>(buttons[0]), static_cast<std::int8_t>(buttons[1])};
    } else if (action == Action::Abandon && arcadeKeyButtons(view, ArcadeKey::Backspace, arcade)) {
        held = {static_cast<std::int8_t>(arcade[0]), static_cast<std::int8_t>(arcade[1])};
    } else if (action != Action::None) {
        // Abandon also lands here when `arcadeKeyButtons` answers false. Of the two buttons, just
        // the first is turned with the presentation.
        const ActionInfo& info = actionInfo(action);
        held = {static_cast<std::int8_t>(turnDirection(presentation_, info.first)),
                static_cast<std::int8_t>(info.second)};
    }
    for (const std::int8_t button : held) {
        if (button >= 0) {
            press(button, out);
        }
    }
    return held;
}

// Lets go in the reverse order of pressing, then empties the record, so a second call for the same
// key or pad button does nothing.
void DesktopInput::releaseHeld(Held& held, ButtonEvents& out) {
    for (int i = 1; i >= 0; --i) {
        if (held[i] >= 0) {
            release(held[i], out);
        }
    }
    held = kNothingHeld;
}

// Finds the slot of a pad, or claims a free one for it; null means every slot is taken. The search
// goes on past a free slot because the pad may already sit in a later one: with slot 0 free and
// the pad in slot 1, stopping early would give it two.
DesktopInput::Pad* DesktopInput::padFor(SDL_JoystickID id) {
    Pad* free = nullptr;
    for (Pad& pad : pads_) {
        if (pad.id == id) {
            return &pad;
        }
        if (pad.id < 0 && free == nullptr) {
            free = &pad;
        }
    }
    if (free != nullptr) {
        free->id = id;
    }
    return free;
}

void DesktopInput::releasePad(Pad& pad, ButtonEvents& out) {
    for (Held& held : pad.held) releaseHeld(held, out);
    for (int& held : pad.stickHeld) {
        if (held >= 0) {
            release(held, out);
        }
        held = -1;
    }
}

void DesktopInput::stick(Pad& pad, int axis, int value, ButtonEvents& out) {
    // A value exactly on the dead zone's edge still counts as centred.
    const int direction = value < -kStickDeadZone ? -1 : value > kStickDeadZone ? 1 : 0;
    const int wanted =
        direction == 0 ? -1
                       : turnDirection(presentation_, kStickButtons[axis][direction > 0 ? 1 : 0]);
    int& held = pad.stickHeld[axis];
    if (wanted == held) {
        return;
    }
    // Moving straight from left to right lets go of the old direction before pressing the new one,
    // so this axis never holds both.
    if (held >= 0) {
        release(held, out);
    }
    if (wanted >= 0) {
        press(wanted, out);
    }
    held = wanted;
}

void DesktopInput::releaseAll(ButtonEvents& out) {
    for (Held& held : keyHeld_) releaseHeld(held, out);
    for (Pad& pad : pads_) releasePad(pad, out);
}

// Everything held is let go before directions turn. A key still down must be pressed again, since
// its repeats are ignored; a stick takes its new direction at its next motion event.
void DesktopInput::setPresentation(Presentation p, ButtonEvents& out) {
    releaseAll(out);
    presentation_ = p;
}

void DesktopInput::pauseAsIfFocusLost(const GameView& view, ButtonEvents& out) {
    if (focusLossPauses(view)) {
        // A start press, let go of on the next frame.
        press(ButtonStart, out);
        // The press above marked Start as down this frame, so this release is put off until
        // `beginFrame`.
        release(ButtonStart, out);
    }
}

void DesktopInput::focusLost(const GameView& view, ButtonEvents& out) {
    releaseAll(out);
    pauseAsIfFocusLost(view, out);
}

// Sends the releases put off during the last frame and clears both sets of marks. It has to run
// before the new frame's events, or their marks would be wiped too.
void DesktopInput::beginFrame(ButtonEvents& out) {
    for (int button = 0; button < kButtonCount; ++button) {
        if (upNextFrame_[button]) {
            out.push(button, false);
        }
    }
    upNextFrame_ = {};
    downThisFrame_ = {};
}

DesktopRequest DesktopInput::handle(const SDL_Event& event, const GameView& view,
                                    ButtonEvents& out) {
    switch (event.type) {
        case SDL_QUIT:
            return DesktopRequest::CloseWindow;
        case SDL_WINDOWEVENT:
            // Losing the keyboard or being minimised pauses; the mouse leaving does not.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                focusLost(view, out);
            }
            return DesktopRequest::None;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keycode key = event.key.keysym.sym;
            const int slot = keySlot(key);
            // A held key's repeated key-downs are not presses.
            if (slot < 0 || (event.type == SDL_KEYDOWN && event.key.repeat != 0)) {
                return DesktopRequest::None;
            }
            Held& held = keyHeld_[slot];
            if (event.type == SDL_KEYUP) {
                // Goes by what the slot recorded, without asking the bindings what the key means
                // now.
                releaseHeld(held, out);
                return DesktopRequest::None;
            }
            const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            const Action action = bindings_.forKey(key);
            // Checked ahead of `holdAction`, so Alt+Return does not also press the buttons bound
            // to Return.
            if (action == Action::Fullscreen || (alt && key == SDLK_RETURN)) {
                return DesktopRequest::ToggleFullscreen;
            }
            if (action == Action::Presentation) {
                return DesktopRequest::NextPresentation;
            }
            if (action == Action::Options) {
                return DesktopRequest::Options;
            }
            releaseHeld(held, out);  // a repeated key-down holds nothing twice
            held = holdAction(action, view, out);
            return DesktopRequest::None;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int button = event.cbutton.button;
            Pad* pad = padFor(event.cbutton.which);
            // The bound protects the index into `pad->held`.
            if (button >= kPadButtonCount || pad == nullptr) {
                return DesktopRequest::None;
            }
            Held& held = pad->held[button];
            releaseHeld(held, out);
            if (event.type == SDL_CONTROLLERBUTTONDOWN) {
                const Action action = bindings_.forPad(button);
                if (action == Action::Fullscreen) {
                    return DesktopRequest::ToggleFullscreen;
                }
                if (action == Action::Presentation) {
                    return DesktopRequest::NextPresentation;
                }
                if (action == Action::Options) {
                    return DesktopRequest::Options;
                }
                held = holdAction(action, view, out);
            }
            return DesktopRequest::None;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
                event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                if (Pad* pad = padFor(event.caxis.which)) {
                    stick(*pad, event.caxis.axis, event.caxis.value, out);
                }
            }
            return DesktopRequest::None;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Its instance id is never given to another pad: the slot is free for the next.
            for (Pad& pad : pads_) {
                if (pad.id == event.cdevice.which) {
                    // The buttons are let go while the pad's records still exist; otherwise
                    // `holders_` would go on counting them and they would stay down.
                    releasePad(pad, out);
                    pad.free();
                }
            }
            pauseAsIfFocusLost(view, out);
            return DesktopRequest::None;
        default:
            return DesktopRequest::None;
    }
}

}  // namespace arcwing
