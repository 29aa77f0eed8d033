// Initials the arcade way, with the directions read as the turned text is read.
#include "arcade/initials_entry.h"

#include <gtest/gtest.h>

#include "shell/input.h"

namespace arcwing {
namespace {

void press(InitialsEntry& entry, int button) {
    entry.button(button, true);
    entry.step();
    entry.button(button, false);
    entry.step();
}

// The same presses give the same initials whichever way the controls are turned, once the
// directions are turned with them.
TEST(InitialsEntry, DirectionsFollowTheTurnedText) {
    struct Case {
        const char* name;
        bool turned;
        int next, previous, forward, back;
    };
    const Case cases[] = {
        {"pad a quarter turn from the page", false, ButtonRight, ButtonLeft, ButtonDown, ButtonUp},
        {"turned controls", true, ButtonUp, ButtonDown, ButtonRight, ButtonLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitialsEntry entry;
        entry.begin(c.turned);
        press(entry, c.next);
        press(entry, c.next);  // C
        press(entry, c.forward);
        press(entry, c.previous);  // '-', wrapping below A
        press(entry, ButtonFire);
        press(entry, c.back);  // back to the second initial
        press(entry, c.previous);
        press(entry, c.previous);  // '-' -> '.' -> Z
        press(entry, ButtonFireAlt);
        EXPECT_EQ(entry.slot(), 2);
        press(entry, ButtonUpLeft);  // diagonals do nothing
        press(entry, ButtonFire);
        EXPECT_TRUE(entry.done());
        EXPECT_EQ(entry.initials(), "CZA");
        press(entry, c.next);  // nothing changes once done
        EXPECT_EQ(entry.initials(), "CZA");
    }
}

TEST(InitialsEntry, BombGoesBackButNotBeforeTheFirst) {
    InitialsEntry entry;
    entry.begin(false);
    press(entry, ButtonBomb);
    EXPECT_EQ(entry.slot(), 0);
    press(entry, ButtonFire);
    press(entry, ButtonBombAlt);
    EXPECT_EQ(entry.slot(), 0);
    EXPECT_FALSE(entry.done());
}

TEST(InitialsEntry, AHeldDirectionRepeats) {
    InitialsEntry entry;
    entry.begin(false);
    entry.button(ButtonRight, true);  // B at once
    for (int frame = 0; frame < InitialsEntry::kRepeatDelay - 1; ++frame) entry.step();
    EXPECT_EQ(entry.letter(0), 'B');
    entry.step();  // C after the delay
    EXPECT_EQ(entry.letter(0), 'C');
    for (int frame = 0; frame < 2 * InitialsEntry::kRepeatInterval; ++frame) entry.step();
    EXPECT_EQ(entry.letter(0), 'E');
    entry.button(ButtonRight, false);
    for (int frame = 0; frame < 60; ++frame) entry.step();
    EXPECT_EQ(entry.letter(0), 'E');
}

TEST(InitialsEntry, StartOrTheTimeLimitTakesTheLettersShown) {
    InitialsEntry entry;
    entry.begin(false);
    press(entry, ButtonRight);
    entry.button(ButtonStart, true);
    EXPECT_TRUE(entry.done());
    EXPECT_EQ(entry.initials(), "BAA");

    entry.begin(false);
    press(entry, ButtonFire);
    press(entry, ButtonLeft);
    while (!entry.done() && entry.framesLeft() > -5) entry.step();
    EXPECT_TRUE(entry.done());
    EXPECT_EQ(entry.initials(), "A-A");
}

}  // namespace
}  // namespace arcwing
