// The direction flags under overlapping pad buttons, and the press counters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/game_state.h"

namespace arcwing {
namespace {

// One pad event: the button index and whether it goes down or up.
struct Step {
    int button;
    bool down;
};

struct DirectionCase {
    std::string name;
    std::vector<Step> steps;
    int up, down, left, right;  // expected flags after the steps
    // GoogleTest prints parameters through this operator, so a failure shows the case name instead
    // of a dump of the struct's bytes.
    friend std::ostream& operator<<(std::ostream& out, const DirectionCase& c) {
        return out << c.name;
    }
};

class DirectionFlags : public ::testing::TestWithParam<DirectionCase> {};

// Replays the steps on a fresh InputState with no frame run, so the flags checked are what the
// button calls alone leave behind.
TEST_P(DirectionFlags, FollowTheHeldButtons) {
    InputState in;
    for (const Step& s : GetParam().steps) {
        s.down ? buttonDown(in, s.button) : buttonUp(in, s.button);
    }
    EXPECT_EQ(in.moveUp, GetParam().up);
    EXPECT_EQ(in.moveDown, GetParam().down);
    EXPECT_EQ(in.moveLeft, GetParam().left);
    EXPECT_EQ(in.moveRight, GetParam().right);
}

// The numbers run round the pad: 0 up, 1 up-left, 2 left, 3 down-left, 4 down, 5 down-right, 6
// right, 7 up-right. Expected flags come in the order up, down, left, right. Releasing a diagonal
// drops only what no straight button still holds: with 2 down, tapping 1 leaves left at 1 and up
// at 0. A held diagonal likewise keeps its directions when a straight button is released.
INSTANTIATE_TEST_SUITE_P(
    ReleaseRules, DirectionFlags,
    ::testing::Values(
        DirectionCase{"LeftHeldUpLeftTapped", {{2, true}, {1, true}, {1, false}}, 0, 0, 1, 0},
        DirectionCase{"UpLeftHeldUpTapped", {{1, true}, {0, true}, {0, false}}, 1, 0, 1, 0},
        DirectionCase{"UpHeldUpRightReleased", {{0, true}, {7, true}, {7, false}}, 1, 0, 0, 0},
        DirectionCase{"DiagonalReleaseDropsBoth", {{5, true}, {5, false}}, 0, 0, 0, 0},
        DirectionCase{"DownHeldDownLeftReleased", {{4, true}, {3, true}, {3, false}}, 0, 1, 0, 0},
        DirectionCase{"OppositesBothHeld", {{2, true}, {6, true}}, 0, 0, 1, 1},
        DirectionCase{
            "RightReleasedWhileDownRightHeld", {{5, true}, {6, true}, {6, false}}, 0, 1, 0, 1},
        DirectionCase{"OtherButtonReleaseReassertsStraights",
                      {{0, true}, {1, true}, {1, false}, {12, true}, {12, false}},
                      1,
                      0,
                      0,
                      0},
        DirectionCase{"ButtonAbove18Ignored", {{2, true}, {19, true}, {19, false}}, 0, 0, 1, 0}),
    [](const auto& c) { return c.param.name; });

// The count goes 1, 2, 0: the first down is fresh, the repeated one raises the count so pressed()
// turns false, and the release clears both the count and the held flag.
TEST(PressCounters, PressReleaseAndRepeatedDown) {
    InputState in;
    buttonDown(in, ButtonFire);
    EXPECT_TRUE(in.pressed(ButtonFire));
    buttonDown(in, ButtonFire);  // a second down without a release is not a fresh press
    EXPECT_EQ(in.pressCount[ButtonFire], 2);
    EXPECT_FALSE(in.pressed(ButtonFire));
    buttonUp(in, ButtonFire);
    EXPECT_EQ(in.held[ButtonFire], 0);
    EXPECT_EQ(in.pressCount[ButtonFire], 0);

    buttonDown(in, ButtonModifier);  // the modifier has no counter
    EXPECT_EQ(in.held[ButtonModifier], 1);
    EXPECT_EQ(in.pressCount[ButtonModifier], 0);
}

// Fire reaches 3 from one down event plus two advances. The modifier is held but stays at 0, and
// the bomb button stays at 0 because it was never pressed.
TEST(PressCounters, AdvanceOnlyHeldCountedButtons) {
    InputState in;
    buttonDown(in, ButtonFire);
    buttonDown(in, ButtonModifier);
    advancePressCounters(in);
    advancePressCounters(in);
    EXPECT_EQ(in.pressCount[ButtonFire], 3);
    EXPECT_EQ(in.pressCount[ButtonModifier], 0);
    EXPECT_EQ(in.pressCount[ButtonBomb], 0);
}

// Compares whole held arrays with an untouched state, so a keyboard or axis event that marked any
// button at all would fail the test.
TEST(PressCounters, OnlyJoystickButtonEventsCount) {
    InputState in;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    handleEvent(in, key);
    SDL_Event axis{};
    axis.type = SDL_JOYAXISMOTION;
    handleEvent(in, axis);
    const InputState untouched;
    EXPECT_EQ(in.held, untouched.held);
    EXPECT_EQ(in.padHeld, untouched.padHeld);
    EXPECT_EQ(in.moveUp + in.moveDown + in.moveLeft + in.moveRight, 0);
}

struct MoveCase {
    std::string name;
    int button;
    int turned;
    int dx, dy;  // tenths of a pixel after one frame
    friend std::ostream& operator<<(std::ostream& out, const MoveCase& c) { return out << c.name; }
};

class ShipMovement : public ::testing::TestWithParam<MoveCase> {};

// Calls moveShip directly instead of running a frame, so nothing else moves the ship. Only the
// difference from the starting position is checked, which keeps the cases independent of where the
// ship starts.
TEST_P(ShipMovement, FivePixelsPerFlagInEitherLayout) {
    GameState game;
    game.turnedControls = GetParam().turned;
    buttonDown(game.input, GetParam().button);
    const int x = game.ship.x, y = game.ship.y;
    moveShip(game);
    EXPECT_EQ(game.ship.x - x, GetParam().dx);
    EXPECT_EQ(game.ship.y - y, GetParam().dy);
}

// Five pixels are 50 tenths, and y grows downward, so up is -50. The turned layout rotates
// directions a quarter turn clockwise: up becomes +x, right +y, down -x and left -y. Turned
// up-left therefore adds up's +50 in x to left's -50 in y.
INSTANTIATE_TEST_SUITE_P(Layouts, ShipMovement,
                         ::testing::Values(MoveCase{"Up", ButtonUp, 0, 0, -50},
                                           MoveCase{"Down", ButtonDown, 0, 0, 50},
                                           MoveCase{"Left", ButtonLeft, 0, -50, 0},
                                           MoveCase{"Right", ButtonRight, 0, 50, 0},
                                           MoveCase{"DownRight", ButtonDownRight, 0, 50, 50},
                                           MoveCase{"TurnedUp", ButtonUp, 1, 50, 0},
                                           MoveCase{"TurnedDown", ButtonDown, 1, -50, 0},
                                           MoveCase{"TurnedLeft", ButtonLeft, 1, 0, -50},
                                           MoveCase{"TurnedRight", ButtonRight, 1, 0, 50},
                                           MoveCase{"TurnedUpLeft", ButtonUpLeft, 1, 50, -50}),
                         [](const auto& c) { return c.param.name; });

}  // namespace
}  // namespace arcwing
