// A frame's button events, as every front-end gathers them from its keys, pads or touches
// before the game sees them, and what else an event may ask of the front-end.
#pragma once

#include <array>
#include <cstddef>

namespace arcwing {

// What a desktop event asks of the front-end besides buttons.
enum class DesktopRequest { None, ToggleFullscreen, NextPresentation, CloseWindow, Options };

struct ButtonEvent {
    int button;
    bool down;
};

// A frame's button events, in the order they happened. Fixed room: a frame never holds more.
class ButtonEvents {
  public:
    void push(int button, bool down) {
        if (count_ < events_.size()) {
            events_[count_++] = {button, down};
        }
    }
    void clear() { count_ = 0; }
    const ButtonEvent* begin() const { return events_.data(); }
    const ButtonEvent* end() const { return events_.data() + count_; }
    std::size_t size() const { return count_; }

  private:
    std::array<ButtonEvent, 256> events_{};
    std::size_t count_ = 0;
};

}  // namespace arcwing
