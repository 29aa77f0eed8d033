// The boss body: arrival, flight, life, the final pattern and the end of the stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "boss_fixture.h"

namespace arcwing {
namespace {

using testing::gameWithArrivingBoss;
using testing::gameWithBossAtRest;

// Checks the boss's body from arrival to the stage's end by calling single steps on a GameState
// and reading the fields they leave. bossAppearance creates the boss at a stage tick, Boss::move
// brings it to rest and then round a closed loop, damage and enterFinalPattern change its state,
// and the two draw passes consume its flash. endOfStageStep starts from the bossDefeated flag, so
// those tests set it by hand and place no boss. Positions and sizes are in tenths of a pixel.
struct ArrivalCase {
    std::string name;
    int stage;
    int stageTick;
    int expectedKind;  // 0: no boss yet
    int expectedX, expectedY;
};

class BossArrival : public ::testing::TestWithParam<ArrivalCase> {};

// The boss comes on tick 1300 in stage 1 and 1500 in stage 2, and its arrival restarts stageTick
// at 0. One tick too early nothing arrives and stageTick keeps its value, so bossAppearance does
// not do the counting.
TEST_P(BossArrival, ArrivesOnItsStagesTick) {
    const ArrivalCase& c = GetParam();
    auto game = std::make_unique<GameState>();
    game->stage = c.stage;
    game->stageTick = c.stageTick;
    bossAppearance(*game);
    EXPECT_EQ(game->boss.kind, c.expectedKind);
    if (c.expectedKind == 0) {
        EXPECT_EQ(game->bossActive, 0);
        EXPECT_EQ(game->stageTick, c.stageTick);
        return;
    }
    EXPECT_EQ(game->bossActive, 1);
    EXPECT_EQ(game->stageTick, 0);
    EXPECT_EQ(game->boss.x, c.expectedX);
    EXPECT_EQ(game->boss.y, c.expectedY);
    EXPECT_EQ(game->boss.life, 1500);
    EXPECT_EQ(game->boss.maxLife, 1500);
    EXPECT_EQ(game->boss.scoreValue, 800);
}

INSTANTIATE_TEST_SUITE_P(Ticks, BossArrival,
                         ::testing::Values(ArrivalCase{"Stage1OneFrameEarly", 1, 1299, 0, 0, 0},
                                           ArrivalCase{"Stage1OnTime", 1, 1300, 1, 3300, 650},
                                           ArrivalCase{"Stage2AtStage1sTick", 2, 1300, 0, 0, 0},
                                           ArrivalCase{"Stage2OneFrameEarly", 2, 1499, 0, 0, 0},
                                           ArrivalCase{"Stage2OnTime", 2, 1500, 2, 3450, 650}),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

// Stage 1's boss is on layer 1, in the air, and stage 2's on layer 2, the ground. movePhase and
// pattern start at 1 or 3, which leaves phase 2 for the shared loop and patterns 2 and 4 for the
// final ones.
TEST(BossSetUp, KindsDifferInLayerBoxAndPattern) {
    struct Case {
        int stage, layer, halfWidth, halfHeight, hitOffsetX, hitOffsetY, movePhase, pattern;
    };
    for (const Case c :
         {Case{1, 1, 330, 240, 550, 550, 1, 1}, Case{2, 2, 480, 420, 580, 640, 3, 3}}) {
        SCOPED_TRACE(c.stage);
        auto game = gameWithArrivingBoss(c.stage);
        const Boss& boss = game->boss;
        EXPECT_EQ(boss.layer, c.layer);
        EXPECT_EQ(boss.halfWidth, c.halfWidth);
        EXPECT_EQ(boss.halfHeight, c.halfHeight);
        EXPECT_EQ(boss.hitOffsetX, c.hitOffsetX);
        EXPECT_EQ(boss.hitOffsetY, c.hitOffsetY);
        EXPECT_EQ(boss.movePhase, c.movePhase);
        EXPECT_EQ(boss.pattern, c.pattern);
        EXPECT_EQ(boss.gaugeGain, 2);
    }
}

// setUp can run on a Boss that has been used before, so it must reset fields it gets no argument
// for; the nonzero values here would otherwise carry over into the next fight.
TEST(BossSetUp, ClearsWhatThePreviousBossLeft) {
    auto game = std::make_unique<GameState>();
    game->boss.aimX = 77;
    game->boss.patternTick = 12;
    game->boss.flashing = 1;
    game->boss.flashCooldown = 1;
    game->boss.setUp(1, 3300, 650);
    EXPECT_EQ(game->boss.aimX, 0);
    EXPECT_EQ(game->boss.patternTick, 0);
    EXPECT_EQ(game->boss.flashing, 0);
    EXPECT_EQ(game->boss.flashCooldown, 0);
}

// The attachments form a ring of 40 slots. From cursor 38 the four satellites get 38, 39, 0 and 1,
// and the cursor ends at 2, so a boss's slot numbers need not be consecutive.
TEST(BossSatellites, TakeFourSlotsAtTheCursorWrapping) {
    auto game = std::make_unique<GameState>();
    game->attachments.cursor = 38;
    game->boss.setUpWithSatellites(2, 3450, 650, game->attachments);
    EXPECT_EQ(game->boss.satellites[0], 38);
    EXPECT_EQ(game->boss.satellites[1], 39);
    EXPECT_EQ(game->boss.satellites[2], 0);
    EXPECT_EQ(game->boss.satellites[3], 1);
    EXPECT_EQ(game->attachments.cursor, 2);
}

TEST(BossSatellites, RideWithTheBodyAndAnimateWhenDrawn) {
    auto game = gameWithArrivingBoss(2);
    Boss& boss = game->boss;
    const Attachment& first = game->attachments[boss.satellites[0]];
    // A boss without its satellites is a fault, not a reason to pass.
    ASSERT_NE(first.type, 0) << "the stage-2 boss arrived without its satellites placed";
    struct Expected {
        int offsetX, offsetY;
    };
    const Expected offsets[kSatellites] = {{-450, -70}, {-450, 820}, {890, -190}, {890, 940}};
    for (int frame = 0; frame < 76 + 40; ++frame) {
        boss.move(game->attachments);
        for (int i = 0; i < kSatellites; ++i) {
            const Attachment& satellite =
                game->attachments[boss.satellites[static_cast<std::size_t>(i)]];
            ASSERT_EQ(satellite.x, boss.x + offsets[i].offsetX) << "frame " << frame;
            ASSERT_EQ(satellite.y, boss.y + offsets[i].offsetY) << "frame " << frame;
        }
    }
    EXPECT_EQ(first.type, 3);
    EXPECT_EQ(first.cellHeight, 53);
    // Satellite 1 starts on step 0, so its first drawn cell is 1.
    drawBossGroundPass(*game);
    EXPECT_EQ(first.animStep, 1);
    EXPECT_EQ(game->attachments[boss.satellites[2]].animStep, 0);  // from step 3
}

struct EntryCase {
    std::string name;
    int stage;
    int frames;  // moves until the figure-eight begins
    int restX;
};

class BossEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(BossEntry, ComesToRestThenLoops) {
    const EntryCase& c = GetParam();
    auto game = gameWithArrivingBoss(c.stage);
    Boss& boss = game->boss;
    int frames = 0;
    // Phase 2 is the loop for both bosses. The cap of 1000 turns a phase that is never reached
    // into a failed check instead of a hang.
    while (boss.movePhase != 2 && frames < 1000) {
        boss.move(game->attachments);
        ++frames;
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(boss.x, c.restX);
    EXPECT_EQ(boss.y, 650);
    EXPECT_EQ(boss.moveTick, 0);

    // The extremes start from the rest position. For stage 1 the 96 moves must span x 1720 to 1900
    // and y 440 to 860.
    int minX = boss.x, maxX = boss.x, minY = boss.y, maxY = boss.y;
    for (int i = 0; i < 96; ++i) {
        boss.move(game->attachments);
        minX = std::min(minX, boss.x);
        maxX = std::max(maxX, boss.x);
        minY = std::min(minY, boss.y);
        maxY = std::max(maxY, boss.y);
        // moveTick must return to 0 on the 96th move and no earlier, which fixes the loop's
        // length.
        if (i < 95) {
            EXPECT_NE(boss.moveTick, 0) << "frame " << i;
        }
    }
    EXPECT_EQ(boss.x, c.restX);
    EXPECT_EQ(boss.y, 650);
    EXPECT_EQ(boss.moveTick, 0);
    EXPECT_EQ(minX, c.restX - 90);
    EXPECT_EQ(maxX, c.restX + 90);
    EXPECT_EQ(minY, 650 - 210);
    EXPECT_EQ(maxY, 650 + 210);
}

INSTANTIATE_TEST_SUITE_P(Stages, BossEntry,
                         ::testing::Values(EntryCase{"Stage1", 1, 67, 1810},
                                           EntryCase{"Stage2", 2, 76, 1710}),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

// Damage of 5000 against 1500 life empties the boss. Moving it afterwards leaves x at 0 but still
// raises moveTick, here from 0 to 2.
TEST(BossMove, DestroyedBossOnlyCounts) {
    auto game = gameWithBossAtRest(1);
    game->boss.damage(5000, game->attachments);
    game->boss.move(game->attachments);
    game->boss.move(game->attachments);
    EXPECT_EQ(game->boss.x, 0);
    EXPECT_EQ(game->boss.moveTick, 2);
}

TEST(BossDamage, LifeAboveZeroOnlyShrinks) {
    auto game = gameWithBossAtRest(1);
    game->boss.damage(2, game->attachments);
    EXPECT_EQ(game->boss.life, 1498);
    EXPECT_EQ(game->boss.kind, 1);
}

// Life 1 minus 2 would be -1, but the destroyed boss reads 0 like its other cleared fields. The
// satellite slot numbers survive in the boss, while the attachments in those slots are emptied.
TEST(BossDamage, DestructionEmptiesAllButGaugeValuesAndMarks) {
    auto game = gameWithBossAtRest(2);
    Boss& boss = game->boss;
    const auto satellites = boss.satellites;
    boss.life = 1;
    boss.flashing = 1;
    boss.patternTick = 30;
    boss.aimX = 500;
    boss.damage(2, game->attachments);
    EXPECT_EQ(boss.kind, 0);
    EXPECT_EQ(boss.layer, 0);
    EXPECT_EQ(boss.scoreValue, 0);
    EXPECT_EQ(boss.life, 0);
    EXPECT_EQ(boss.x, 0);
    EXPECT_EQ(boss.halfWidth, 0);
    EXPECT_EQ(boss.movePhase, 0);
    EXPECT_EQ(boss.aimX, 0);
    EXPECT_EQ(boss.pattern, 0);
    EXPECT_EQ(boss.patternTick, 0);
    EXPECT_EQ(boss.maxLife, 1500);
    EXPECT_EQ(boss.gaugeGain, 2);
    EXPECT_EQ(boss.flashing, 1);
    EXPECT_EQ(boss.satellites, satellites);
    for (const int slot : satellites) {
        EXPECT_EQ(game->attachments[slot].type, 0);
    }
}

// Both bosses move on by one pattern, 1 to 2 and 3 to 4; the score value doubles from 800 and the
// gauge gain rises from 2. The timers get nonzero values first so that their restart shows.
TEST(BossFinalPattern, SwitchesPatternRaisesValuesAndRestartsTimers) {
    struct Case {
        int stage, pattern;
    };
    for (const Case c : {Case{1, 2}, Case{2, 4}}) {
        SCOPED_TRACE(c.stage);
        auto game = gameWithBossAtRest(c.stage);
        game->boss.patternTick = 33;
        game->boss.sideTick = 17;
        game->boss.enterFinalPattern();
        EXPECT_EQ(game->boss.pattern, c.pattern);
        EXPECT_EQ(game->boss.patternTick, 0);
        EXPECT_EQ(game->boss.sideTick, 0);
        EXPECT_EQ(game->boss.scoreValue, 1600);
        EXPECT_EQ(game->boss.gaugeGain, 40);
    }
}

// Drawing trades flashing for flashCooldown, which stays set until clearBossFlashMarks runs.
// Clearing before the draw would leave the cooldown set after the frame.
TEST(BossFlash, DrawShowsTheFlashOnceThenTheFrameEndClearsTheCooldown) {
    auto game = gameWithBossAtRest(1);
    game->boss.flashing = 1;
    drawBossAirbornePass(*game);
    EXPECT_EQ(game->boss.flashing, 0);
    EXPECT_EQ(game->boss.flashCooldown, 1);
    clearBossFlashMarks(*game);
    EXPECT_EQ(game->boss.flashCooldown, 0);
}

// The stage-1 body belongs to the airborne pass and the stage-2 body to the ground pass. A pass
// that consumed the other's mark could lose the flash before that body was drawn.
TEST(BossFlash, EachPassHandlesOnlyItsOwnBody) {
    auto stage1 = gameWithBossAtRest(1);
    stage1->boss.flashing = 1;
    drawBossGroundPass(*stage1);
    EXPECT_EQ(stage1->boss.flashing, 1);

    auto stage2 = gameWithBossAtRest(2);
    stage2->boss.flashing = 1;
    drawBossAirbornePass(*stage2);
    EXPECT_EQ(stage2->boss.flashing, 1);
    drawBossGroundPass(*stage2);
    EXPECT_EQ(stage2->boss.flashing, 0);
}

struct StageEndCase {
    std::string name;
    int stage;
    GameMode finalMode;
    int finalStage;
};

class EndOfStage : public ::testing::TestWithParam<StageEndCase> {};

// Each burst takes three explosion slots and starts one sound; the other frames do neither. The
// mode is read before each step, so Play must hold until the 75th step, which makes the change.
TEST_P(EndOfStage, SeventyFiveFramesWithBurstsOnTheFifthToThirteenth) {
    const StageEndCase& c = GetParam();
    auto game = std::make_unique<GameState>();
    game->mode = GameMode::Play;
    game->stage = c.stage;
    game->bossDefeated = 1;
    for (int frame = 1; frame <= kStageEndFrames; ++frame) {
        SCOPED_TRACE(frame);
        const int cursorBefore = game->explosions.cursor;
        const auto boom1Before = game->media.soundsStarted[static_cast<int>(Sound::Boom1)];
        const auto boom2Before = game->media.soundsStarted[static_cast<int>(Sound::Boom2)];
        EXPECT_EQ(game->mode, GameMode::Play);
        endOfStageStep(*game);
        const bool burst = frame == 5 || frame == 7 || frame == 9 || frame == 11 || frame == 13;
        // The explosions are a ring of 35 slots, so the difference is taken modulo its size: from
        // cursor 34 to 2 is (2 - 34 + 35) % 35 = 3.
        EXPECT_EQ((game->explosions.cursor - cursorBefore + kExplosionSlots) % kExplosionSlots,
                  burst ? 3 : 0);
        const auto sounds = game->media.soundsStarted[static_cast<int>(Sound::Boom1)] -
                            boom1Before +
                            game->media.soundsStarted[static_cast<int>(Sound::Boom2)] - boom2Before;
        EXPECT_EQ(sounds, burst ? 1u : 0u);
    }
    EXPECT_EQ(game->stageEndFrames, 75);
    EXPECT_EQ(game->mode, c.finalMode);
    EXPECT_EQ(game->stage, c.finalStage);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, EndOfStage,
    ::testing::Values(StageEndCase{"Stage1LoadsStage2", 1, GameMode::StageLoad, 2},
                      StageEndCase{"Stage2EndsTheGame", 2, GameMode::GameOver, 2}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

TEST(EndOfStage, FirstBurstIsAtFixedScreenPlaces) {
    auto game = std::make_unique<GameState>();
    game->stage = 1;
    game->bossDefeated = 1;
    // With four frames counted, the next step is the fifth and so the first burst. Cursor 34 is
    // the ring's last slot, which puts the three explosions in slots 34, 0 and 1.
    game->stageEndFrames = 4;
    game->explosions.cursor = 34;
    endOfStageStep(*game);
    const Explosion& first = game->explosions[34];
    EXPECT_EQ(first.size, 2);
    EXPECT_EQ(first.layer, 1);
    EXPECT_EQ(first.x, 2200);
    EXPECT_EQ(first.y, 1000);
    EXPECT_EQ(game->explosions[0].x, 2000);
    EXPECT_EQ(game->explosions[1].y, 1400);
    EXPECT_EQ(game->explosions.cursor, 2);
    EXPECT_EQ(game->media.soundsStarted[static_cast<int>(Sound::Boom1)], 1u);
}

}  // namespace
}  // namespace arcwing
