// The attract sequence: title, demonstration, table, title; any button back to the title.
#include "arcade/attract.h"

#include <gtest/gtest.h>

namespace arcwing {
namespace {

// Steps the sequencer with the same two inputs every time and returns how many steps it took for
// step() to give the wanted screen, counting from 1, or -1 if the limit runs out. The sequencer
// stays on the frame it reached, so consecutive calls time one screen after another.
int framesUntil(AttractSequencer& attract, AttractScreen wanted, bool idle = true,
                bool demoOver = false, int limit = 100000) {
    for (int frame = 1; frame <= limit; ++frame) {
        if (attract.step(idle, demoOver) == wanted) {
            return frame;
        }
    }
    return -1;
}

TEST(Attract, FullCycle) {
    AttractSequencer attract;
    EXPECT_EQ(framesUntil(attract, AttractScreen::Demo), AttractSequencer::kIdleFrames);
    EXPECT_TRUE(attract.demoBegan());
    attract.step(true, false);
    EXPECT_FALSE(attract.demoBegan()) << "one fresh demo per cycle";
    // The single step above already used one frame of the demo, hence one less than kDemoFrames
    // here.
    EXPECT_EQ(framesUntil(attract, AttractScreen::Scores), AttractSequencer::kDemoFrames - 1);
    EXPECT_EQ(framesUntil(attract, AttractScreen::Live), AttractSequencer::kScoresFrames);
    EXPECT_EQ(framesUntil(attract, AttractScreen::Demo), AttractSequencer::kIdleFrames);
}

TEST(Attract, DemoEndsWithItsGame) {
    AttractSequencer attract(10);
    framesUntil(attract, AttractScreen::Demo);
    // The second argument ends the demo on its first step, long before its time is up.
    EXPECT_EQ(attract.step(true, true), AttractScreen::Scores);
}

TEST(Attract, AnyButtonOrABusyTitleBringsTheLiveGameBack) {
    struct Case {
        const char* name;
        AttractScreen at;
    };
    for (const Case& c : {Case{"during the demo", AttractScreen::Demo},
                          Case{"during the table", AttractScreen::Scores}}) {
        SCOPED_TRACE(c.name);
        AttractSequencer attract(10);
        // A result of -1 would mean the screen never came, and the checks below would prove
        // nothing.
        ASSERT_GT(framesUntil(attract, c.at), 0);
        attract.buttonPressed();
        EXPECT_EQ(attract.screen(), AttractScreen::Live);
        EXPECT_EQ(framesUntil(attract, AttractScreen::Demo), 10) << "the wait starts again";

        ASSERT_GT(framesUntil(attract, c.at), 0);
        EXPECT_EQ(attract.step(false, false), AttractScreen::Live) << "a credit went in";
    }
    AttractSequencer attract(10);
    // Nine steps stop one short of the ten-frame wait. With nine more after the button, 18 idle
    // steps have passed in all, so the title can still be showing only if the press set the count
    // back to zero.
    for (int frame = 0; frame < 9; ++frame) attract.step(true, false);
    attract.buttonPressed();
    for (int frame = 0; frame < 9; ++frame) attract.step(true, false);
    EXPECT_EQ(attract.screen(), AttractScreen::Live) << "a button restarts the wait";
    EXPECT_EQ(framesUntil(attract, AttractScreen::Demo, false, false, 50), -1)
        << "never while the title is busy";
}

}  // namespace
}  // namespace arcwing
