// Enemy movement: the worked homing step, the timed patterns, banking and the field's edges.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "shell/game_state.h"

namespace arcwing {
namespace {

// Moves single enemies through their patterns without a screen and compares position, velocity,
// cell and survival with worked numbers. Most tests call move directly with a target point and a
// local attachment pool; the last two go through moveEnemies, which also tilts the enemy and takes
// the target from the ship. Positions and speeds are in tenths of a pixel, and speeds are per
// frame. An enemy that leaves the field becomes type 0, so survival is read from its type.
struct HomingCase {
    const char* name;
    int x, y, targetX, targetY;
    int type;
    int expectVx, expectVy, expectFrame;
};
void PrintTo(const HomingCase& c, std::ostream* os) {
    *os << c.name;
}

class HomingTest : public ::testing::TestWithParam<HomingCase> {};

TEST_P(HomingTest, StepsTowardTheShip) {
    const HomingCase& c = GetParam();
    AttachmentPool pool;
    Enemy enemy;
    // Spawned with zero velocity, so whatever velocity is found after the move came from the
    // homing step.
    enemy.spawn(c.type, c.x, c.y, 0, 0, 1, MoveHoming, 1, pool);
    enemy.move(c.targetX, c.targetY, pool);
    EXPECT_EQ(enemy.vx, c.expectVx);
    EXPECT_EQ(enemy.vy, c.expectVy);
    // The new velocity is applied in the same frame that computes it.
    EXPECT_EQ(enemy.x, c.x + c.expectVx);
    EXPECT_EQ(enemy.y, c.y + c.expectVy);
    EXPECT_EQ(enemy.frame, c.expectFrame);
    EXPECT_EQ(enemy.moveTick, 1);
}

// The expected steps fit a length of 70 cut toward zero. In the worked example the ship is 2800
// left and 600 up, so 70 * 2800 / 2864 = 68.4 gives -68 and 70 * 600 / 2864 = 14.7 gives -14. When
// the sideways part falls short of 60 leftwards, -60 is used instead: the diving fighter's would
// be only about 35.
INSTANTIATE_TEST_SUITE_P(
    Cases, HomingTest,
    ::testing::Values(
        // sqrt(8 200 000) = 2863.56..., rounded up to 2864.
        HomingCase{"WorkedExample", 3200, 1100, 400, 500, 101, -68, -14, 0},
        HomingCase{"DivingFighter", 1000, 500, 400, 1500, 101, -60, 59, 2},
        HomingCase{"LevelWithTheShip", 3000, 500, 400, 500, 101, -69, 0, 1},
        HomingCase{"LevelAndClose", 440, 500, 400, 500, 101, -68, 1, 1},
        // Straight above the ship: the sideways step would be +/-0, so the drift takes over.
        HomingCase{"StraightAbove", 400, 100, 400, 500, 101, -60, 69, 2},
        // Behind the ship it never turns back.
        HomingCase{"BehindTheShip", 100, 500, 2000, 500, 101, -60, 0, 1},
        // A type that banks keeps the cell it was given; tilt sets it afterwards.
        HomingCase{"BankingTypeKeepsItsCell", 3200, 1100, 400, 500, 102, -68, -14, 1}),
    [](const ::testing::TestParamInfo<HomingCase>& caseInfo) { return caseInfo.param.name; });

TEST(Movement, LungeHoldsThenLeavesToTheRight) {
    AttachmentPool pool;
    Enemy enemy;
    enemy.spawn(101, 3200, 1000, 0, 0, 1, MoveLunge, 1, pool);
    // The 41 moves split into 21 of 30 units and 20 of 20 units, 1030 in all.
    for (int frame = 0; frame < 41; ++frame) {
        enemy.move(400, 500, pool);
    }
    EXPECT_EQ(enemy.x, 3200 - 21 * 30 - 20 * 20);
    EXPECT_EQ(enemy.x, 2170);
    // Ten more moves must leave x unchanged: this is the hold before the exit.
    for (int frame = 0; frame < 10; ++frame) {
        enemy.move(400, 500, pool);
    }
    EXPECT_EQ(enemy.x, 2170);
    int frames = 0;
    // The limit of 100 turns an enemy that does not leave into a failed frame count instead of an
    // endless loop.
    while (enemy.type != 0 && frames < 100) {
        enemy.move(400, 500, pool);
        ++frames;
        // The position only matters while the enemy is alive. After 31 steps it is at 2170 + 31 *
        // 40 = 3410, still inside 3420.
        if (enemy.type != 0) {
            EXPECT_LE(enemy.x, 3420);
        }
    }
    // 2170 + 32 * 40 = 3450 is the first position past 3200 + 2 * 110.
    EXPECT_EQ(frames, 32);
}

// Expected offsets are measured from the spawn position, so rows with different start heights read
// alike.
struct PatternCase {
    const char* name;
    int moveKind;
    int startY;
    int frames;
    int expectDx, expectDy;
};
void PrintTo(const PatternCase& c, std::ostream* os) {
    *os << c.name;
}

class PatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternTest, TimedFromTheSpawn) {
    const PatternCase& c = GetParam();
    AttachmentPool pool;
    Enemy enemy;
    // All rows get the velocity (-30, 5), but only MoveStraight is expected to use it: ten frames
    // give (-300, 50). The timed patterns must ignore it.
    enemy.spawn(105, 1600, c.startY, -30, 5, 0, c.moveKind, 2, pool);
    for (int frame = 0; frame < c.frames; ++frame) {
        enemy.move(400, 500, pool);
    }
    // Stops here if the enemy left the field, since the offsets below describe a live one.
    ASSERT_NE(enemy.type, 0);
    EXPECT_EQ(enemy.x - 1600, c.expectDx);
    EXPECT_EQ(enemy.y - c.startY, c.expectDy);
    EXPECT_EQ(enemy.moveTick, c.frames);
}

// The drop runs at 20 a frame: 47 frames make 940. It holds up to frame 66, and four frames of
// climbing bring it back to 860 by frame 70. The start heights keep the long patterns on the
// field: the climb from 2300 ends at 230, and the drop from 100 ends at 2170.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatternTest,
    ::testing::Values(PatternCase{"StraightUsesItsVelocity", MoveStraight, 1200, 10, -300, 50},
                      PatternCase{"DropRiseDown", MoveDropRise, 1200, 47, 0, 940},
                      PatternCase{"DropRiseHolds", MoveDropRise, 1200, 66, 0, 940},
                      PatternCase{"DropRiseBackUp", MoveDropRise, 1200, 70, 0, 860},
                      PatternCase{"RiseDropTurns", MoveRiseDrop, 1200, 70, 0, -860},
                      // 26*40 + 15*30 + 10*20 + 20*10 = 1890, then 16 frames still.
                      PatternCase{"RiseVeerClimbs", MoveRiseVeer, 2300, 87, 0, -1890},
                      // Then 14 frames of (10, -10) and 2 of (20, -20).
                      PatternCase{"RiseVeerVeers", MoveRiseVeer, 2300, 103, 180, -2070},
                      PatternCase{"DropVeerVeers", MoveDropVeer, 100, 103, 180, 2070},
                      PatternCase{"NoPatternStaysPut", MoveNone, 1200, 5, 0, 0},
                      PatternCase{"UnknownPatternStaysPut", 9, 1200, 5, 0, 0}),
    [](const ::testing::TestParamInfo<PatternCase>& caseInfo) { return caseInfo.param.name; });

// Cell 0 is expected for a ship well above, 1 for roughly level and 2 for well below. Types that
// do not bank keep the cell they had.
struct TiltCase {
    const char* name;
    int type;
    int x, y, targetX, targetY;
    int expectFrame;
};
void PrintTo(const TiltCase& c, std::ostream* os) {
    *os << c.name;
}

class TiltTest : public ::testing::TestWithParam<TiltCase> {};

TEST_P(TiltTest, PicksTheCellFromTheSlope) {
    const TiltCase& c = GetParam();
    AttachmentPool pool;
    Enemy enemy;
    enemy.spawn(c.type, c.x, c.y, 0, 0, 1, MoveNone, 0, pool);
    enemy.frame = 7;  // an unlikely cell, so a type that does not bank shows it kept it
    // Called directly, so the cell does not depend on any movement.
    enemy.tilt(c.targetX, c.targetY);
    EXPECT_EQ(enemy.frame, c.expectFrame);
}

// The limit is a slope of 0.2, and the limit itself still counts as level: 200 / 1000 keeps cell
// 1, while 201 / 1000 gives cell 2. Sideways distance counts by size only, so a ship behind and
// above (400 / 1600 = 0.25) still gives cell 0. With no sideways distance the height difference
// alone decides, and with neither the enemy stays level.
INSTANTIATE_TEST_SUITE_P(
    Cases, TiltTest,
    ::testing::Values(TiltCase{"ShipFarAbove", 106, 2000, 1500, 400, 500, 0},
                      TiltCase{"ShipFarBelow", 106, 2000, 500, 400, 1500, 2},
                      TiltCase{"Level", 106, 2000, 500, 400, 500, 1},
                      TiltCase{"JustInsideTheSlope", 102, 2000, 500, 1000, 700, 1},
                      TiltCase{"JustPastTheSlope", 102, 2000, 500, 1000, 701, 2},
                      TiltCase{"ShipBehind", 102, 400, 500, 2000, 100, 0},
                      TiltCase{"StraightAboveIsMinusInfinity", 106, 400, 900, 400, 500, 0},
                      TiltCase{"StraightBelowIsPlusInfinity", 106, 400, 100, 400, 500, 2},
                      TiltCase{"OnTopOfTheShipIsNoSlope", 102, 400, 500, 400, 500, 1},
                      TiltCase{"FighterWithoutBankingKeepsItsCell", 101, 2000, 1500, 400, 500, 7},
                      TiltCase{"GroundTypeKeepsItsCell", 202, 2000, 1500, 400, 500, 7}),
    [](const ::testing::TestParamInfo<TiltCase>& caseInfo) { return caseInfo.param.name; });

// The flag describes the state after exactly one move, which includes that move's step.
struct ExitCase {
    const char* name;
    int type;
    int x, y, vx, vy;
    bool removedOnFirstMove;
};
void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

class FieldExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(FieldExitTest, RemovedOnceOutsideTheBounds) {
    const ExitCase& c = GetParam();
    AttachmentPool pool;
    Enemy enemy;
    enemy.spawn(c.type, c.x, c.y, c.vx, c.vy, 0, MoveStraight, 0, pool);
    enemy.move(400, 500, pool);
    EXPECT_EQ(enemy.type == 0, c.removedOnFirstMove);
}

// The bounds are tested after the step. The tank at -300 moves to -280 and stays, while the one at
// -310 reaches only -290 and is removed. The cannon goes from -320 to -340, exactly its bound, and
// stays; from -321 it reaches -341 and is removed.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldExitTest,
    ::testing::Values(ExitCase{"TankFromAboveSurvives", 202, 3000, -290, -30, 20, false},
                      ExitCase{"TankTooHighIsRemoved", 202, 3000, -310, -30, 20, true},
                      ExitCase{"TankAtTheTopBoundStays", 202, 3000, -300, -30, 20, false},
                      // Left bound: ten times the cell height (34 pixels), not the width.
                      ExitCase{"CannonAtTheLeftBound", 207, -320, 1000, -20, 0, false},
                      ExitCase{"CannonPastTheLeftBound", 207, -321, 1000, -20, 0, true},
                      ExitCase{"FighterPastTheRightBound", 101, 3421, 1000, 0, 0, true},
                      ExitCase{"FighterAtTheRightBound", 101, 3420, 1000, 0, 0, false},
                      ExitCase{"CarrierBelowTheBottom", 105, 1000, 3001, 0, 0, true},
                      ExitCase{"CarrierAtTheBottomBound", 105, 1000, 3000, 0, 0, false}),
    [](const ::testing::TestParamInfo<ExitCase>& caseInfo) { return caseInfo.param.name; });

TEST(Movement, LeavingTheFieldFreesAttachments) {
    auto game = std::make_unique<GameState>();
    Enemy& gunship = game->enemies[0];
    gunship.spawn(107, -700, 1000, -10, 0, 0, MoveStraight, 12, game->attachments);
    // Both attachments must exist first, or finding them free at the end would prove nothing.
    ASSERT_EQ(game->attachments[0].type, 1);
    ASSERT_EQ(game->attachments[1].type, 1);
    game->ship.x = 400;
    moveEnemies(*game);  // -710 < -10 * 72 is false
    EXPECT_EQ(gunship.type, 107);
    // The attachment has followed the step from -700 to -710 and keeps its offset of 330.
    EXPECT_EQ(game->attachments[0].x, -710 + 330);
    // The next step takes it to -730, past the bound of -720, so the enemy and both its
    // attachments must be freed.
    gunship.x = -720;
    moveEnemies(*game);
    EXPECT_EQ(gunship.type, 0);
    EXPECT_EQ(game->attachments[0].type, 0);
    EXPECT_EQ(game->attachments[1].type, 0);
}

TEST(Movement, MoveEnemiesTiltsTowardTheShipsCorner) {
    auto game = std::make_unique<GameState>();
    game->ship.x = 400;
    game->ship.y = 500;
    Enemy& bomber = game->enemies[4];
    // Starts on cell 1 with no movement pattern, so a change to cell 0 can only come from the tilt
    // toward the ship: 1000 up over 1600 across is a slope of 0.625.
    bomber.spawn(106, 2000, 1500, 0, 0, 1, MoveNone, 8, game->attachments);
    moveEnemies(*game);
    EXPECT_EQ(bomber.frame, 0);
    EXPECT_EQ(game->enemies[5].moveTick, 0);  // free slots are not moved
}

}  // namespace
}  // namespace arcwing
