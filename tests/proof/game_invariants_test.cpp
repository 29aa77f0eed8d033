// The frame checker the fuzzer and the soak rely on: it names each kind of broken state, and
// it accepts the one place where the game itself leaves a counter out of its range for a frame
// (the continue digit taken below zero by fire presses).
#include "game_invariants.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/game_loop.h"

namespace arcwing {
namespace {

struct BrokenCase {
    const char* name;
    std::function<void(GameState&)> breakIt;
    const char* named;  // what the checker's message starts with
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

const BrokenCase kBrokenCases[] = {
    {"ShipPastTheRightLimit", [](GameState& g) { g.ship.x = kShipMaxX + 1; }, "ship.x"},
    {"ShipAboveTheTopLimit", [](GameState& g) { g.ship.y = kShipMinY - 1; }, "ship.y"},
    {"GaugeOverfull", [](GameState& g) { g.ship.hitGauge = kHitGaugeMax + 1; }, "ship.hitGauge"},
    {"BulletCursorPastThePool", [](GameState& g) { g.bullets.cursor = kBulletSlots; },
     "bullet cursor"},
    {"ShotCursorNegative", [](GameState& g) { g.shots.cursor = -1; }, "shot cursor"},
    {"TenCredits", [](GameState& g) { g.credits = kMaxCredits + 1; }, "credits"},
    {"VolumeTooLoud", [](GameState& g) { g.volume = kMaxVolume + 10; }, "volume"},
    {"EnemyPointsPastTheAttachments",
     [](GameState& g) { g.enemies[3].attachments[1] = kAttachmentSlots; },
     "enemy 3 attachment reference"},
    {"SatellitePointsNowhere", [](GameState& g) { g.boss.satellites[2] = -2; },
     "boss satellite reference"},
    {"CountdownDigitTen",
     [](GameState& g) {
         g.mode = GameMode::Play;
         g.stage = 1;
         g.continueActive = 1;
         g.continueDigit = 10;
     },
     "continueDigit while the countdown runs"},
    {"PlayWithoutAStage", [](GameState& g) { g.mode = GameMode::Play; }, "stage during a game"},
};

class BrokenState : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenState, IsNamed) {
    auto game = std::make_unique<GameState>();
    InvariantMemory memory;
    ASSERT_EQ(brokenInvariant(*game, memory), "");
    GetParam().breakIt(*game);
    EXPECT_EQ(brokenInvariant(*game, memory).rfind(GetParam().named, 0), 0u)
        << brokenInvariant(*game, memory);
}

INSTANTIATE_TEST_SUITE_P(Checker, BrokenState, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The last ship is gone and the countdown shows 1: both fire buttons pressed in one frame take
// two steps off, so the digit reads -1 for that frame; the next frame ends the game.
TEST(ContinueCountdown, FirePressesTakeTheDigitBelowZeroForOneFrame) {
    auto game = std::make_unique<GameState>();
    game->mode = GameMode::Play;
    game->stage = 1;
    game->continueActive = 1;
    game->continueDigit = 1;
    game->ship.lives = 0;
    InvariantMemory memory;

    buttonDown(game->input, ButtonFire);
    buttonDown(game->input, ButtonFireAlt);
    runFrame(*game);
    EXPECT_EQ(game->continueDigit, -1);
    EXPECT_EQ(game->mode, GameMode::Play);
    EXPECT_EQ(brokenInvariant(*game, memory), "");

    runFrame(*game);
    EXPECT_EQ(game->mode, GameMode::GameOver);
    EXPECT_EQ(brokenInvariant(*game, memory), "");

    // Had the game carried on with the digit below zero, the checker would say so.
    InvariantMemory overdrawn;
    overdrawn.countdownOverdrawn = true;
    game->mode = GameMode::Play;
    EXPECT_EQ(brokenInvariant(*game, overdrawn).rfind("countdown below zero", 0), 0u);
}

}  // namespace
}  // namespace arcwing
