// The ship: its limits, respawn, its picture and shield, and its destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/cell_probe.h"
#include "shell/game_state.h"

namespace arcwing {
namespace {

using testing::Cell;
using testing::kNothing;

// A start, a step and the expected end, in tenths of a pixel: an x of -50 is five pixels off the
// left edge.
struct MoveCase {
    const char* name;
    int x, y, dx, dy;
    int endX, endY;
};

class ShipLimits : public ::testing::TestWithParam<MoveCase> {};

TEST_P(ShipLimits, MovesAreClampedToTheScreen) {
    const MoveCase& c = GetParam();
    PlayerShip ship;
    ship.x = c.x;
    ship.y = c.y;
    // Each axis is clamped by its own call. A step that overshoots ends on the limit instead of
    // being refused: 2980 + 50 would be 3030 and becomes 2990.
    ship.moveX(c.dx);
    ship.moveY(c.dy);
    EXPECT_EQ(ship.x, c.endX);
    EXPECT_EQ(ship.y, c.endY);
}

// The ship may hang 5 pixels off the left edge and 8 off the top.
INSTANTIATE_TEST_SUITE_P(
    Ship, ShipLimits,
    ::testing::Values(MoveCase{"Diagonal", 1000, 1000, 50, 50, 1050, 1050},
                      MoveCase{"LeftStopsAtLimit", -30, 1000, -50, 0, -50, 1000},
                      MoveCase{"LeftAtLimit", -50, 1000, -50, 0, -50, 1000},
                      MoveCase{"RightStopsAtLimit", 2980, 1000, 50, 0, 2990, 1000},
                      MoveCase{"UpStopsAtLimit", 1000, -60, 0, -50, 1000, -80},
                      MoveCase{"DownStopsAtLimit", 1000, 2170, 0, 50, 1000, 2190},
                      MoveCase{"IntoTheCornerBothClamped", 2980, 2180, 50, 50, 2990, 2190}),
    [](const ::testing::TestParamInfo<MoveCase>& row) { return std::string(row.param.name); });

TEST(Ship, RespawnKeepsTheHitCountOnlyInTheBossPhase) {
    for (const int bossPhase : {0, 1}) {
        SCOPED_TRACE(bossPhase);
        PlayerShip ship;
        // After the reset, the fields are moved away from the values a respawn gives, so each
        // check below can tell a field that was restored from one that was left alone.
        ship.reset(kShipCells);
        ship.x = 1234;
        ship.y = 987;
        ship.score = 5000;
        ship.lives = 2;
        ship.bombs = 0;
        ship.hitCount = 7;
        ship.hitGauge = 30;
        ship.hitTick = 4;
        ship.decayTick = 3;
        ship.animFrame = 4;
        ship.shieldOn = 0;
        ship.shieldTimer = 0;
        ship.respawn(bossPhase);
        EXPECT_EQ(ship.x, kShipStartX);
        EXPECT_EQ(ship.y, kShipStartY);
        EXPECT_EQ(ship.hitCount, bossPhase != 0 ? 7 : 0);
        EXPECT_EQ(ship.hitGauge, 0);
        EXPECT_EQ(ship.decayTick, 0);
        // hitTick survives the respawn although decayTick, checked just above, is cleared.
        EXPECT_EQ(ship.hitTick, 4);
        EXPECT_EQ(ship.animFrame, 0);
        EXPECT_EQ(ship.shieldOn, 1);
        EXPECT_EQ(ship.shieldTimer, 90);
        // Score, lives and bombs belong to the whole game and not to one ship, so a respawn must
        // not touch them.
        EXPECT_EQ(ship.score, 5000);
        EXPECT_EQ(ship.lives, 2);
        EXPECT_EQ(ship.bombs, 0);
    }
}

class ShipDrawing : public ::testing::Test {
  protected:
    testing::DrawnGame drawn;
    // Members are initialised in the order they are declared, so drawn has to stay above this
    // reference into it.
    GameState& game = *drawn.game;

    void SetUp() override {
        drawn.paint(Image::Ship, 1, kShipCells, 38, 30);
        drawn.paint(Image::Shield, 1, 6, 40, 40);
        // Positions are tenths of a pixel and the remainder is dropped, so 1005 and 1009 both land
        // on pixel 100.
        game.ship.x = 1005;  // pixel (100, 100)
        game.ship.y = 1009;
    }
};

TEST_F(ShipDrawing, ShipCellsStartAtOneAfterAReset) {
    // With the shield up, its picture would cover the pixel probed below.
    game.ship.shieldOn = 0;
    std::vector<int> rows;
    // Seven draws are one more than the six cells, so the wrap from 5 to 0 and on to 1 is seen.
    // The frame is stepped before drawing, which is why cell 0 doesn't come first.
    for (int frame = 0; frame < 7; ++frame) {
        drawn.blank();
        drawShip(game);
        rows.push_back(drawn.cellAt(100, 100).row);
    }
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4, 5, 0, 1}));
}

TEST_F(ShipDrawing, ShieldIsDrawnAboveAndLeftOfTheShip) {
    game.shieldFrame = 4;
    drawn.blank();
    drawShip(game);
    // The shield covers the ship's corner; its own corner is one pixel left, five up.
    EXPECT_EQ(drawn.cellAt(99, 95), (Cell{0, 4}));
    EXPECT_EQ(drawn.cellAt(98, 95), kNothing);
    EXPECT_EQ(drawn.cellAt(99, 94), kNothing);
    // Unlike the ship, the shield draws its current cell and steps afterwards: cell 4 was on
    // screen and 5 is next. Two more draws take it from 5 through 0 to 1.
    EXPECT_EQ(game.shieldFrame, 5);
    drawShip(game);
    drawShip(game);
    EXPECT_EQ(game.shieldFrame, 1);
    // Three draws have counted the timer down from 90, one for each.
    EXPECT_EQ(game.ship.shieldTimer, 87);
}

TEST_F(ShipDrawing, NothingIsDrawnOrCountedWhileDownOrOut) {
    struct Case {
        const char* name;
        int playerDown, lives;
    };
    // Either condition is enough alone: down with ships left, or out of ships while not marked
    // down. Both rows share one game, which works because neither may move a counter.
    for (const Case c : {Case{"down", 1, 2}, Case{"out", 0, 0}}) {
        SCOPED_TRACE(c.name);
        game.playerDown = c.playerDown;
        game.ship.lives = c.lives;
        drawn.blank();
        drawShip(game);
        EXPECT_EQ(drawn.cellAt(100, 100), kNothing);
        EXPECT_EQ(game.ship.animFrame, 0);
        // Time spent down must not use up the shield.
        EXPECT_EQ(game.ship.shieldTimer, 90);
        EXPECT_EQ(game.shieldFrame, 0);
    }
}

// Raised with 90, the shield is seen in 91 drawn frames; frames in which the ship is not
// drawn (paused, down) do not wear it.
TEST_F(ShipDrawing, ShieldLastsNinetyOneDrawnFrames) {
    int shieldedFrames = 0;
    for (int frame = 0; frame < 200; ++frame) {
        // Frames 40..59 the ship is down; paused frames simply do not draw.
        game.playerDown = (frame >= 40 && frame < 60) ? 1 : 0;
        // Skipped frames (3, 10, 17 and so on) neither draw nor count, which is how a pause looks
        // to drawShip.
        if (frame % 7 == 3) {
            continue;  // a paused frame
        }
        drawn.blank();
        // Read before the draw, because the call that shows the shield for the last time also
        // switches it off.
        const bool shielded = game.ship.shieldOn != 0;
        drawShip(game);
        if (game.playerDown == 0) {
            // Pixel (99, 95) lies outside the ship's own picture, which starts at (100, 100), so a
            // cell found there can only be the shield's.
            EXPECT_EQ(drawn.cellAt(99, 95).column == 0, shielded) << frame;
            shieldedFrames += shielded ? 1 : 0;
        }
    }
    EXPECT_EQ(shieldedFrames, 91);
    EXPECT_EQ(game.ship.shieldOn, 0);
    EXPECT_EQ(game.ship.shieldTimer, 0);
}

// One ship about to be hit and what must follow. The burst is the ship's whole pixel less 13
// across and 17 down, times ten: 1237, 884 is pixel 123, 88 and gives 1100, 710. For -45, -75 the
// division gives -4, -7 and so -170, -240; rounding down would give -180, -250.
struct DestroyCase {
    const char* name;
    int x, y, lives, bombs;
    int burstX, burstY;
    int livesAfter;
    int continueActive;
};

class DestroyShip : public ::testing::TestWithParam<DestroyCase> {};

TEST_P(DestroyShip, BurstClearsBulletsAndTakesALife) {
    const DestroyCase& c = GetParam();
    GameState game;
    game.ship.x = c.x;
    game.ship.y = c.y;
    game.ship.lives = c.lives;
    game.ship.bombs = c.bombs;
    game.ship.shieldOn = 0;
    // The burst takes the slot under the cursor. Slot 34 is the last one, so the cursor must wrap
    // to 0 afterwards.
    game.explosions.cursor = 34;
    game.bullets.cursor = 300;
    // Twenty live bullets give the destruction something to clear, and they move the cursor from
    // 300 to 320.
    for (int i = 0; i < 20; ++i) {
        game.bullets.fire(0, -20, 0, 2000, 1000);
    }

    destroyShip(game);

    const Explosion& burst = game.explosions[34];
    EXPECT_EQ(burst.size, kExplosionLarge);
    EXPECT_EQ(burst.layer, kLayerAirborne);
    EXPECT_EQ(burst.x, c.burstX);
    EXPECT_EQ(burst.y, c.burstY);
    EXPECT_EQ(game.explosions.cursor, 0);
    for (const EnemyBullet& bullet : game.bullets.slots) {
        ASSERT_EQ(bullet.active, 0);
    }
    // The bullets are switched off where they are and the cursor isn't rewound, so the next shot
    // carries on from slot 320.
    EXPECT_EQ(game.bullets.cursor, 320);
    EXPECT_EQ(game.ship.lives, c.livesAfter);
    // The bombs are set to two and not added to: the rows start with 0, 1 and 2 and all end here.
    EXPECT_EQ(game.ship.bombs, 2);
    EXPECT_EQ(game.media.soundsStarted[static_cast<int>(Sound::Boom2)], 1u);
    // The countdown starts only when the last ship goes; with ships to spare it stays 0.
    EXPECT_EQ(game.continueActive, c.continueActive);
    EXPECT_EQ(game.playerDown, 1);
}

// The burst is centred on the ship's vulnerable square; positions go through whole pixels.
INSTANTIATE_TEST_SUITE_P(
    Ship, DestroyShip,
    ::testing::Values(DestroyCase{"StartPointSpareShips", 400, 500, 3, 1, 270, 330, 2, 0},
                      DestroyCase{"NoBombsLeftGetsTwo", 1237, 884, 2, 0, 1100, 710, 1, 0},
                      DestroyCase{"LastShipStartsTheCountdown", 400, 500, 1, 1, 270, 330, 0, 1},
                      DestroyCase{"OffTheTopLeftTruncatesTowardZero", -45, -75, 3, 2, -170, -240, 2,
                                  0}),
    [](const ::testing::TestParamInfo<DestroyCase>& row) { return std::string(row.param.name); });

TEST(Ship, DestroyedOnTheLastLifeIsNotDrawnAgain) {
    GameState game;
    game.ship.lives = 1;
    game.ship.shieldOn = 0;
    destroyShip(game);
    game.playerDown = 0;  // the respawn timer runs out with no ship left
    // Nothing is painted in this test, so the animation frame is the witness: drawing would step
    // it. With playerDown cleared, only the zero lives can hold the ship back.
    const int cellBefore = game.ship.animFrame;
    drawShip(game);
    EXPECT_EQ(game.ship.animFrame, cellBefore);
}

}  // namespace
}  // namespace arcwing
