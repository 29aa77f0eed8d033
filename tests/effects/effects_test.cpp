// Sparks, explosions and rubble: lifetimes, animation cells, layers, the continue freeze and
// rubble drifting off with the ground.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/cell_probe.h"
#include "shell/game_state.h"

namespace arcwing {
namespace {

using testing::Cell;
using testing::kNothing;

// Draws sparks, explosions and rubble from painted sheets onto an off-screen surface, then reads
// pixels back to learn which cell appeared. The drawing tests spawn into a fresh game, call the
// draw functions frame by frame and check both the screen and the pool slot. Drawing is also what
// advances an animation, so the number of draw calls decides which cell is expected. Spawn
// positions are in tenths of a pixel, while cellAt takes whole pixels. The drift tests at the end
// need no screen and check only the slot fields after one moveRubble.
class EffectDrawing : public ::testing::Test {
  protected:
    // Must stay declared before the reference below, which is bound from it when the fixture is
    // constructed.
    testing::DrawnGame drawn;
    GameState& game = *drawn.game;

    void SetUp() override {
        // The spark and rubble sheets have a single column, so only the row tells their cells
        // apart. Explosion sheets are 4 by 4 and need both numbers.
        drawn.paint(Image::Spark, 1, 7, 12, 12);
        drawn.paint(Image::Boom1, 4, 4, 32, 32);
        drawn.paint(Image::Boom2, 4, 4, 64, 64);
        drawn.paint(Image::Rubble, 1, 4, 35, 38);
    }

    // Draws both effect layers once, as the play frame does, and reads the cell at (x, y).
    Cell drawFrameAndLook(int layer, int x, int y) {
        // Without blanking, a cell painted on an earlier frame would still be on the surface and
        // would pass for a fresh draw.
        drawn.blank();
        drawEffects(game, layer);
        return drawn.cellAt(x, y);
    }
};

TEST_F(EffectDrawing, SparkShowsSevenCellsThenIsFree) {
    spawnSpark(game, kLayerAirborne, 1000, 500);  // pixel (100, 50)
    std::vector<Cell> seen;
    // Two frames more than the sheet has cells, so the slot must be seen to draw nothing once it
    // is free.
    for (int frame = 0; frame < 9; ++frame) {
        seen.push_back(drawFrameAndLook(kLayerAirborne, 100, 50));
    }
    const std::vector<Cell> expected{{0, 0}, {0, 1}, {0, 2},   {0, 3},  {0, 4},
                                     {0, 5}, {0, 6}, kNothing, kNothing};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(game.sparks[0].active, 0);
}

TEST_F(EffectDrawing, EffectsOfTheOtherLayerAreNeitherDrawnNorAdvanced) {
    spawnSpark(game, kLayerGround, 1000, 500);
    spawnExplosion(game, kExplosionSmall, kLayerGround, 2000, 500);
    // Both effects sit on the ground layer, so an airborne pass must leave the screen empty and
    // both frame counters at 0.
    EXPECT_EQ(drawFrameAndLook(kLayerAirborne, 100, 50), kNothing);
    EXPECT_EQ(drawn.cellAt(200, 50), kNothing);
    EXPECT_EQ(game.sparks[0].frame, 0);
    EXPECT_EQ(game.explosions[0].frame, 0);
    // The first ground pass still shows cell 0, which confirms that the airborne pass used up no
    // frame.
    EXPECT_EQ(drawFrameAndLook(kLayerGround, 100, 50), (Cell{0, 0}));
    EXPECT_EQ(drawn.cellAt(200, 50), (Cell{0, 0}));
}

struct ExplosionCase {
    const char* name;
    int size;
    int cellPixels;
};

class ExplosionSheet : public EffectDrawing, public ::testing::WithParamInterface<ExplosionCase> {};

// The sheet is read down each column, then the next column: cell c at column c / 4, row c % 4.
TEST_P(ExplosionSheet, SixteenCellsDownEachColumnThenFree) {
    const ExplosionCase& c = GetParam();
    // The last digit is cut off, not rounded: 1009 lands on pixel row 100.
    spawnExplosion(game, c.size, kLayerAirborne, 405, 1009);  // pixel (40, 100)
    for (int cell = 0; cell < 16; ++cell) {
        SCOPED_TRACE(cell);
        // Size doubles as the in-use mark, so it must hold its value until the sixteenth cell is
        // drawn and be 0 right after.
        ASSERT_EQ(game.explosions[0].size, c.size);
        drawn.blank();
        drawEffects(game, kLayerAirborne);
        // Reading the sheet's painted colour at the cell's far corner proves the whole
        // cell was copied, and nothing beyond it.
        EXPECT_EQ(drawn.cellAt(40, 100), (Cell{cell / 4, cell % 4}));
        // For the small explosion this is pixel (71, 131), the last one inside a 32-pixel cell
        // that starts at (40, 100).
        EXPECT_EQ(drawn.cellAt(40 + c.cellPixels - 1, 100 + c.cellPixels - 1),
                  (Cell{cell / 4, cell % 4}));
        EXPECT_EQ(drawn.cellAt(40 + c.cellPixels, 100), kNothing);
    }
    EXPECT_EQ(game.explosions[0].size, 0);
    EXPECT_EQ(game.explosions[0].layer, kLayerAirborne);  // kept while free
    EXPECT_EQ(drawFrameAndLook(kLayerAirborne, 40, 100), kNothing);
}

INSTANTIATE_TEST_SUITE_P(Effects, ExplosionSheet,
                         ::testing::Values(ExplosionCase{"Small", kExplosionSmall, 32},
                                           ExplosionCase{"Large", kExplosionLarge, 64}),
                         [](const ::testing::TestParamInfo<ExplosionCase>& row) {
                             // GoogleTest appends this text to the test's name, so names must be
                             // unique within the list and use only letters, digits and
                             // underscores.
                             return std::string(row.param.name);
                         });

TEST_F(EffectDrawing, ContinueCountdownFreezesSparksAndExplosions) {
    spawnSpark(game, kLayerGround, 1000, 500);
    spawnExplosion(game, kExplosionLarge, kLayerGround, 2000, 500);
    drawEffects(game, kLayerGround);
    drawEffects(game, kLayerGround);
    game.continueActive = 1;
    // Thirty draws exceed both the 7 spark cells and the 16 explosion cells, so effects that kept
    // advancing would have been freed by now.
    for (int frame = 0; frame < 30; ++frame) {
        drawEffects(game, kLayerGround);
    }
    // The screen is not blanked in this test. The last draw before the freeze painted cell 1, so
    // finding cell 2 means frozen effects are still drawn, just not advanced.
    EXPECT_EQ(drawn.cellAt(100, 50), (Cell{0, 2}));
    EXPECT_EQ(drawn.cellAt(200, 50), (Cell{0, 2}));
    EXPECT_EQ(game.sparks[0].active, 1);
    EXPECT_EQ(game.explosions[0].size, kExplosionLarge);
    game.continueActive = 0;
    drawEffects(game, kLayerGround);
    EXPECT_EQ(game.sparks[0].frame, 3);
    EXPECT_EQ(game.explosions[0].frame, 3);
}

TEST_F(EffectDrawing, ThirtySixthExplosionReplacesTheSlotAtTheCursor) {
    // Filling the whole pool brings the cursor round to slot 0, which still holds a live
    // explosion.
    for (int i = 0; i < kExplosionSlots; ++i) {
        spawnExplosion(game, kExplosionSmall, kLayerAirborne, 10 * i, 0);
    }
    EXPECT_EQ(game.explosions.cursor, 0);
    // Moves the live explosions on to frame 1. Afterwards frame 0 in slot 0 shows that the new
    // spawn reset it, and frame 1 in slot 1 shows that its neighbour was left alone.
    drawEffects(game, kLayerAirborne);
    spawnExplosion(game, kExplosionLarge, kLayerGround, 777, 888);
    const Explosion& replaced = game.explosions[0];
    EXPECT_EQ(replaced.size, kExplosionLarge);
    EXPECT_EQ(replaced.layer, kLayerGround);
    EXPECT_EQ(replaced.x, 777);
    EXPECT_EQ(replaced.frame, 0);
    EXPECT_EQ(game.explosions.cursor, 1);
    EXPECT_EQ(game.explosions[1].frame, 1);
}

// The expected start cell equals the remainder of y divided by 4, counted upwards from zero for
// negative heights too: -7 = -2 * 4 + 1 gives 1, and -4 gives 0. The first drawn cell is the next
// one, wrapping from 3 to 0.
struct RubbleCellCase {
    const char* name;
    int y;
    int startCell, firstDrawnCell;
};

class RubbleCell : public EffectDrawing, public ::testing::WithParamInterface<RubbleCellCase> {};

// The starting picture depends on the height, so neighbouring pieces look different; the
// cell advances before each draw.
TEST_P(RubbleCell, StartsFromTheHeightAndAdvancesBeforeDrawing) {
    const RubbleCellCase& c = GetParam();
    spawnRubble(game, 1000, c.y);
    EXPECT_EQ(game.rubble[0].cell, c.startCell);
    drawn.blank();
    drawRubble(game);
    EXPECT_EQ(drawn.cellAt(100, toPixels(c.y)).row, c.firstDrawnCell);
}

INSTANTIATE_TEST_SUITE_P(
    Effects, RubbleCell,
    ::testing::Values(RubbleCellCase{"SlightlyAbove", -7, 1, 2}, RubbleCellCase{"Ten", 10, 2, 3},
                      RubbleCellCase{"Zero", 0, 0, 1}, RubbleCellCase{"Eleven", 11, 3, 0},
                      RubbleCellCase{"MinusFour", -4, 0, 1}, RubbleCellCase{"Low", 1503, 3, 0}),
    [](const ::testing::TestParamInfo<RubbleCellCase>& row) {
        return std::string(row.param.name);
    });

TEST_F(EffectDrawing, RubblePictureKeepsCyclingDuringTheContinueCountdown) {
    spawnRubble(game, 1000, 500);  // cell 0
    game.continueActive = 1;
    std::vector<int> rows;
    for (int frame = 0; frame < 5; ++frame) {
        drawn.blank();
        drawRubble(game);
        rows.push_back(drawn.cellAt(100, 50).row);
    }
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 0, 1}));
    // Drawing only turns the picture; the position changes in moveRubble, which is not called
    // here.
    EXPECT_EQ(game.rubble[0].x, 1000);
}

// A freed piece has its fields cleared, so endX is 0 in those rows.
struct RubbleDriftCase {
    const char* name;
    int x, y;
    bool alive;
    int endX;
};

class RubbleDrift : public ::testing::TestWithParam<RubbleDriftCase> {};

// Rubble drifts left at the ground's speed and is freed well beyond the edges.
TEST_P(RubbleDrift, OneUpdate) {
    const RubbleDriftCase& c = GetParam();
    GameState game;
    // Slot 24 is the last one, so this spawn also checks that the cursor wraps to 0.
    game.rubble.cursor = 24;
    spawnRubble(game, c.x, c.y);
    EXPECT_EQ(game.rubble.cursor, 0);
    moveRubble(game);
    const Rubble& piece = game.rubble[24];
    EXPECT_EQ(piece.active != 0, c.alive);
    EXPECT_EQ(piece.x, c.endX);
    if (!c.alive) {
        EXPECT_EQ(piece.y, 0);
        EXPECT_EQ(piece.vx, 0);
        EXPECT_EQ(piece.cell, 0);
    }
}

// The limits apply to the position before the step. A piece at -330 is kept although it ends at
// -350, while one at 3571 is freed although a step of -20 would have brought it back inside.
INSTANTIATE_TEST_SUITE_P(
    Effects, RubbleDrift,
    ::testing::Values(RubbleDriftCase{"DriftsTwoPixels", 1000, 1500, true, 980},
                      RubbleDriftCase{"JustPastLeftEdgeFreed", -340, 1500, false, 0},
                      RubbleDriftCase{"AtLeftLimitKept", -330, 1500, true, -350},
                      RubbleDriftCase{"HighAboveFreed", 1000, -381, false, 0},
                      RubbleDriftCase{"AtTopLimitKept", 1000, -380, true, 980},
                      RubbleDriftCase{"FarBelowFreed", 1000, 2781, false, 0},
                      RubbleDriftCase{"AtBottomLimitKept", 1000, 2780, true, 980},
                      RubbleDriftCase{"FarRightFreed", 3571, 1500, false, 0},
                      RubbleDriftCase{"AtRightLimitKept", 3570, 1500, true, 3550}),
    [](const ::testing::TestParamInfo<RubbleDriftCase>& row) {
        return std::string(row.param.name);
    });

}  // namespace
}  // namespace arcwing
