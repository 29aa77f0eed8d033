// Feeding a script.
#include "arcade/script_feed.h"

#include "shell/input.h"

namespace arcwing {

// Presses or releases each scripted button whose frame has come, moving a cursor past it so that
// it is applied once per playing.
void ScriptFeed::feed(long frame, InputState& input) {
    for (; next_ < events_.size() && events_[next_].frame <= frame; ++next_) {
        const ScriptEvent& e = events_[next_];
        e.down ? buttonDown(input, e.button) : buttonUp(input, e.button);
    }
}

}  // namespace arcwing
