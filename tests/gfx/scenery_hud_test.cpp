// Scenery scroll arithmetic and the HUD's number layout.
#include <gtest/gtest.h>

#include <string>

#include "gfx/background.h"
#include "gfx/hud.h"
#include "shell/game_state.h"

namespace arcwing {
namespace {

// Pins the numbers behind the scrolling background and the HUD without comparing pictures. The
// scenery tests check how a scroll offset splits the 320-pixel width into pieces, then call
// drawBackground once per frame and read the slice index and offset it leaves in GameState. The
// HUD tests pass plain numbers to the layout functions and compare digits, positions, colours and
// bar heights.
TEST(Scenery, PiecesCoverTheScreenExactly) {
    for (int o = 0; o <= 204; o += 2) {
        SCOPED_TRACE(o);
        const BackgroundPieces view = backgroundPieces(o, 3);
        EXPECT_EQ(view.count, o <= 89 ? 2 : 3);
        int x = 205 - o;  // the left piece ends where the slice ends
        EXPECT_EQ(view.pieces[0].sourceX, o);
        // A slice is 205 wide: offset 88 gives 117 + 203 = 320 with two pieces, offset 204 gives 1
        // + 205 + 114 with three.
        for (int k = 1; k < view.count; ++k) {
            EXPECT_EQ(view.pieces[k].screenX, x);
            EXPECT_EQ(view.pieces[k].slot, 3 + k);
            x += view.pieces[k].width;
        }
        EXPECT_EQ(x, 320);
    }
    EXPECT_EQ(backgroundPieces(88, 0).count, 2);
    // At 90 two slices already fill the width, 115 + 205 = 320, yet a third piece is returned with
    // nothing to show.
    EXPECT_EQ(backgroundPieces(90, 0).pieces[2].width, 0);
}

struct ScrollCase {
    std::string name;
    int stage, frames, slice, offset;
    friend std::ostream& operator<<(std::ostream& out, const ScrollCase& c) {
        return out << c.name;
    }
};

class ScrollClock : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollClock, TwoPixelsAFrameAndStopsAtTheLastSlice) {
    GameState game;
    game.stage = GetParam().stage;
    for (int i = 0; i < GetParam().frames; ++i) drawBackground(game);
    EXPECT_EQ(game.sliceIndex, GetParam().slice);
    EXPECT_EQ(game.scrollOffset, GetParam().offset);
}

// 103 frames of two pixels make 206, past the last offset 204, so the offset returns to 0 and the
// slice advances. Stage 1 reaches slice 14 after 14 * 103 = 1442 frames; from there the offset
// still wraps but the index stays.
INSTANTIATE_TEST_SUITE_P(
    Stages, ScrollClock,
    ::testing::Values(ScrollCase{"FirstFrame", 1, 1, 0, 2}, ScrollCase{"OneSlice", 1, 103, 1, 0},
                      ScrollCase{"Stage1LastSlice", 1, 1442, 14, 0},
                      ScrollCase{"Stage1KeepsScrollingOverIt", 1, 1442 + 103 + 10, 14, 20},
                      ScrollCase{"Stage2BeforeLast", 2, 1647, 15, 204},
                      ScrollCase{"Stage2LastSlice", 2, 1648, 16, 0}),
    [](const auto& c) { return c.param.name; });

TEST(Scenery, StandsStillDuringTheCountdown) {
    GameState game;
    game.stage = 1;
    game.scrollOffset = 40;
    game.continueActive = 1;
    drawBackground(game);
    drawBackground(game);
    EXPECT_EQ(game.scrollOffset, 40);
}

TEST(Hud, ScoreReadsTopToBottomWithLeadingZeros) {
    const auto digits = scoreDigits(123);
    const int expected[8] = {3, 2, 1, 0, 0, 0, 0, 0};  // units first
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(digits[k].digit, expected[k]);
        EXPECT_EQ(digits[k].x, 305);
        // Index 0 is the bottom digit at y 225 and index 7 the top one at 155.
        EXPECT_EQ(digits[k].y, 225 - 10 * k);
    }
    EXPECT_EQ(scoreDigits(123456789)[7].digit, 2);  // the ninth digit is not shown
}

struct HitCountCase {
    int hits;
    std::vector<int> digits;  // top to bottom
};

TEST(Hud, HitCountShowsFromTen) {
    for (const HitCountCase& c : {HitCountCase{9, {}}, HitCountCase{10, {1, 0}},
                                  HitCountCase{100, {1, 0, 0}}, HitCountCase{1234, {2, 3, 4}}}) {
        SCOPED_TRACE(c.hits);
        const HitCountDigits shown = hitCountDigits(c.hits);
        // This has to be an ASSERT, since the loop below indexes the expected digits by the
        // returned count.
        ASSERT_EQ(shown.count, static_cast<int>(c.digits.size()));
        for (int k = 0; k < shown.count; ++k) {
            EXPECT_EQ(shown.digits[k].digit, c.digits[k]);
            // The last digit sits at y 67 in both layouts: 35, 51, 67 for three digits and 51, 67
            // for two.
            EXPECT_EQ(shown.digits[k].y, (shown.count == 3 ? 35 : 51) + 16 * k);
        }
    }
}

TEST(Hud, GaugeColoursAndBossBar) {
    struct GaugeCase {
        int gauge;
        Rgb colour;
    };
    for (const GaugeCase& c :
         {GaugeCase{0, {255, 0, 0}}, GaugeCase{10, {255, 0, 0}}, GaugeCase{11, {255, 255, 0}},
          GaugeCase{20, {255, 255, 0}}, GaugeCase{21, {0, 255, 0}}, GaugeCase{40, {0, 255, 0}}}) {
        SCOPED_TRACE(c.gauge);
        const Rgb colour = hitGaugeColour(c.gauge);
        EXPECT_EQ(colour.r, c.colour.r);
        EXPECT_EQ(colour.g, c.colour.g);
        EXPECT_EQ(colour.b, c.colour.b);
    }
    EXPECT_EQ(bossLifeBarHeight(1500, 1500), 180);
    // One point of 1500 scales to 0.12 pixels, which integer division would drop to 0; the bar
    // must still show 1.
    EXPECT_EQ(bossLifeBarHeight(1, 1500), 1);
    EXPECT_EQ(bossLifeBarHeight(0, 1500), 0);
    EXPECT_EQ(bossLifeBarHeight(750, 1500), 90);
    EXPECT_EQ(bossLifeBarHeight(0, 0), 0);  // before any boss
}

}  // namespace
}  // namespace arcwing
