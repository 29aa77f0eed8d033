// The attract sequence.
#include "arcade/attract.h"

namespace arcwing {

void AttractSequencer::buttonPressed() {
    screen_ = AttractScreen::Live;
    frames_ = 0;
    demoBegan_ = false;
}

AttractScreen AttractSequencer::step(bool liveIdle, bool demoOver) {
    // Cleared first, so the flag lasts one step and Cabinet starts one demonstration for each
    // turn.
    demoBegan_ = false;
    if (!liveIdle) {
        screen_ = AttractScreen::Live;
        frames_ = 0;
        return screen_;
    }
    // Counted before the comparison: with 1800 idle frames, the 1800th idle step in a row switches
    // to the demonstration.
    ++frames_;
    switch (screen_) {
        case AttractScreen::Live:
            if (frames_ >= idleFrames_) {
                screen_ = AttractScreen::Demo;
                frames_ = 0;
                demoBegan_ = true;
            }
            break;
        case AttractScreen::Demo:
            // Cabinet passes demoOver as true while it has no demonstration ready, so the table
            // then follows one step later.
            if (demoOver || frames_ >= kDemoFrames) {
                screen_ = AttractScreen::Scores;
                frames_ = 0;
            }
            break;
        case AttractScreen::Scores:
            if (frames_ >= kScoresFrames) {
                screen_ = AttractScreen::Live;
                frames_ = 0;
            }
            break;
    }
    return screen_;
}

}  // namespace arcwing
