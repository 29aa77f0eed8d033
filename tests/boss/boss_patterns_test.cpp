// The body's attack patterns: when each volley leaves, what it holds, and how the timers
// restart and hand over from pattern to pattern.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "boss_fixture.h"

namespace arcwing {
namespace {

using testing::bulletsFiredSince;
using testing::gameWithBossAtRest;

// Calls made through firingProfile use this one point as the ship's position. Tests that depend on
// where the ship is call attack themselves with their own coordinates.
constexpr int kTargetX = 600, kTargetY = 1300;

// A boss at rest on its stage with the given pattern and both timers at 0.
std::unique_ptr<GameState> bossWithPattern(int pattern) {
    // Patterns 0 to 2 get a stage 1 boss, the higher ones a stage 2 boss. The fixture has to run
    // first, because the lines below overwrite the pattern, timers and cursor it leaves behind.
    auto game = gameWithBossAtRest(pattern <= 2 ? 1 : 2);
    game->boss.pattern = pattern;
    game->boss.patternTick = 0;
    game->boss.sideTick = 0;
    // With the cursor at 0 the first bullet fired lands in slot 0, so tests can pick bullets by
    // slot index: a volley of 38 occupies slots 0 to 37.
    game->bullets.cursor = 0;
    return game;
}

// Bullets fired by each of the next `frames` attack calls.
std::vector<int> firingProfile(GameState& game, int frames) {
    // Entry i is the count for the i-th call, counted from 0. After bossWithPattern that call is
    // entered with both timers at i, until one of them restarts. The calls really advance the
    // boss, so tests also use this just to run frames and drop the result. bullets.update is not
    // called, so fired bullets keep their launch position and velocity.
    std::vector<int> fired;
    for (int i = 0; i < frames; ++i) {
        // Read afresh for each call. One reading for the whole run would lose count once the
        // cursor wraps, as in pattern 4, where 1140 bullets pass through 850 slots.
        const int before = game.bullets.cursor;
        game.boss.attack(kTargetX, kTargetY, game.bullets);
        fired.push_back(bulletsFiredSince(game, before));
    }
    return fired;
}

// A row may list its frames in any order and may repeat one, since the test looks each up by
// index.
struct VolleyCase {
    std::string name;
    int pattern;
    std::vector<std::pair<int, int>> frames;  // (frame from the pattern's start, bullets)
    // Covers the silent lead-in: a bullet on an earlier frame that the list does not mention still
    // fails the row.
    int firstFiringFrame;
};

class BossPatternVolleys : public ::testing::TestWithParam<VolleyCase> {};

TEST_P(BossPatternVolleys, FireOnTheirTicks) {
    const VolleyCase& c = GetParam();
    auto game = bossWithPattern(c.pattern);
    // Listed frames index this vector without a bounds check, so a row must stay below 150; the
    // highest now is 144, in Pattern6. Patterns 4 and 5 hand over after 106 calls, so entries from
    // 106 on in their rows would describe the next pattern.
    const std::vector<int> fired = firingProfile(*game, 150);
    for (const auto& [frame, bullets] : c.frames) {
        EXPECT_EQ(fired[static_cast<std::size_t>(frame)], bullets) << "frame " << frame;
    }
    // Stays -1 if nothing fires, so a silent pattern fails the row instead of passing as frame 0.
    int first = -1;
    for (std::size_t i = 0; i < fired.size() && first < 0; ++i) {
        if (fired[i] > 0) {
            first = static_cast<int>(i);
        }
    }
    EXPECT_EQ(first, c.firstFiringFrame);
}

// Counts are sums over both timers. In Pattern1 frame 77 is main tick 77 - 56 = 21 (a cross set,
// 8) and side tick 77 - 39 = 38 (the cluster, 7), giving 15. In Pattern2 frame 20 is 6 + 3, while
// 44 and 50 hold a spread and no triple. In Pattern3 frame 106 is main tick 15 (ring, 16) and side
// tick 25 (one burst bullet), giving 17. In Pattern5 the pod volleys of frame 2 recur at 19 and at
// 70, which is 2 + 4 * 17.
INSTANTIATE_TEST_SUITE_P(
    Patterns, BossPatternVolleys,
    ::testing::Values(
        // Cross sets of eight; the cluster of seven on side tick 38; the main cycle is 56.
        VolleyCase{"Pattern1",
                   1,
                   {{1, 8},
                    {2, 0},
                    {7, 8},
                    {9, 0},
                    {19, 8},
                    {37, 8},
                    {43, 8},
                    {38, 7},
                    {77, 15},
                    {57, 8},
                    {56, 0}},
                   1},
        // Spreads of six every third tick from 2; aimed triples on even side ticks from 20.
        VolleyCase{"Pattern2",
                   2,
                   {{2, 6},
                    {5, 6},
                    {44, 6},
                    {45, 0},
                    {47, 6},
                    {20, 9},
                    {22, 3},
                    {44, 6},
                    {50, 6},
                    {52, 3},
                    {91, 0}},
                   2},
        // Rings of sixteen on five frames; the front gun's fans and remembered-aim bursts.
        VolleyCase{"Pattern3",
                   3,
                   {{10, 3},
                    {15, 16},
                    {19, 16},
                    {20, 3},
                    {23, 0},
                    {24, 1},
                    {28, 1},
                    {30, 19},
                    {50, 4},
                    {52, 3},
                    {64, 16},
                    {65, 0},
                    {91, 3},
                    {106, 17}},
                   10},
        // 38 bullets every even tick from 32 to 90.
        VolleyCase{"Pattern4", 4, {{31, 0}, {32, 38}, {33, 0}, {90, 38}, {92, 0}}, 32},
        // Pod streams of four, aimed shots from 26, core fans of seven every fifth tick.
        VolleyCase{
            "Pattern5",
            5,
            {{2, 4}, {16, 4}, {17, 0}, {19, 4}, {26, 1}, {56, 1}, {58, 0}, {65, 11}, {70, 4 + 7}},
            2},
        // Cluster pairs at 25..55, then the walls join in one by one.
        VolleyCase{"Pattern6",
                   6,
                   {{25, 14},
                    {35, 14},
                    {45, 14},
                    {55, 14},
                    {66, 5},
                    {76, 9},
                    {86, 12},
                    {96, 15},
                    {97, 0},
                    {116, 10},
                    {144, 3}},
                   25}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

struct CycleCase {
    std::string name;
    int pattern;
    int frames;       // attack calls from both timers at 0
    int pattern_;     // pattern afterwards
    int patternTick;  // main timer afterwards
    int sideTick;     // side timer afterwards
};

class BossPatternCycles : public ::testing::TestWithParam<CycleCase> {};

// The counts are dropped here; the state left after the given number of calls is what matters. A
// timer that has not restarted reads n after n calls, and one that restarts at 0 every c calls
// reads n % c.
TEST_P(BossPatternCycles, TimersRestartAndPatternsHandOver) {
    const CycleCase& c = GetParam();
    auto game = bossWithPattern(c.pattern);
    firingProfile(*game, c.frames);
    EXPECT_EQ(game->boss.pattern, c.pattern_);
    EXPECT_EQ(game->boss.patternTick, c.patternTick);
    EXPECT_EQ(game->boss.sideTick, c.sideTick);
}

// For pattern 3, 91 and 81 share no factor, so 91 * 81 = 7371 calls is the first time both timers
// are back at 0 together. In pattern 2 the first side cycle runs ticks 0 to 221, which is 222
// calls, and later ones 1 to 221. After 443 calls the main timer therefore reads 443 % 45 = 38 and
// the side timer 1. The hand-over from 4 to 5, 5 to 6 and 6 to 4 clears both timers, so 358 calls
// from pattern 4 end at its start.
INSTANTIATE_TEST_SUITE_P(
    Patterns, BossPatternCycles,
    ::testing::Values(CycleCase{"Pattern1MainCycle56", 1, 56, 1, 0, 56 % 39},
                      CycleCase{"Pattern1SideCycle39", 1, 39, 1, 39, 0},
                      CycleCase{"Pattern2MainCycle45", 2, 45, 2, 0, 45},
                      // The side timer restarts at 1, so later cycles last 221 frames.
                      CycleCase{"Pattern2SideRestartsAtOne", 2, 222, 2, 222 % 45, 1},
                      CycleCase{"Pattern2SideSecondCycle", 2, 222 + 221, 2, (222 + 221) % 45, 1},
                      CycleCase{"Pattern3Cycles91And81", 3, 91 * 81, 3, 0, 0},
                      CycleCase{"Pattern4LastsOneHundredAndSix", 4, 106, 5, 0, 0},
                      CycleCase{"Pattern4StillOnAt105", 4, 105, 4, 105, 105},
                      CycleCase{"Pattern5LastsOneHundredAndSix", 5, 106, 6, 0, 0},
                      CycleCase{"Pattern6LastsOneHundredAndFortySix", 6, 146, 4, 0, 0},
                      CycleCase{"FinalCycleComesBackToFour", 4, 106 + 106 + 146, 4, 0, 0},
                      CycleCase{"DestroyedOnlyCounts", 0, 300, 0, 300, 300}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

// Pattern 0 is the destroyed state. Its timers still count, as the DestroyedOnlyCounts row shows,
// so the silence has to come from the pattern and not from stopped timers.
TEST(BossPattern, DestroyedBossFiresNothing) {
    auto game = bossWithPattern(0);
    for (const int n : firingProfile(*game, 300)) {
        EXPECT_EQ(n, 0);
    }
}

TEST(BossPattern1, FirstCrossSetLeavesBothMuzzles) {
    auto game = bossWithPattern(1);
    // Two calls are needed: the one at tick 0 fires nothing and the one at tick 1 fires the first
    // set, which therefore starts in slot 0.
    firingProfile(*game, 2);
    const Boss& boss = game->boss;
    // Slots 0 to 3 hold the upper muzzle's cross and slots 4 to 7 the same four directions from
    // the lower one. Positive vy is downward.
    const std::vector<std::pair<int, int>> velocities{{60, 0}, {0, -60}, {-60, 0}, {0, 60},
                                                      {60, 0}, {0, -60}, {-60, 0}, {0, 60}};
    for (std::size_t i = 0; i < velocities.size(); ++i) {
        SCOPED_TRACE(i);
        const EnemyBullet& b = game->bullets.slots[i];
        EXPECT_EQ(b.kind, 5);
        EXPECT_EQ(b.x, boss.x + 650);
        EXPECT_EQ(b.y, boss.y + (i < 4 ? 350 : 760));
        EXPECT_EQ(std::make_pair(b.vx, b.vy), velocities[i]);
    }
}

TEST(BossPattern1, ClusterFliesInParallelFromTheClusterCentre) {
    auto game = bossWithPattern(1);
    // Side tick 38 is the last of the 39-tick cycle, so this single call fires the cluster and
    // also brings the timer back to 0, which the last check confirms.
    game->boss.sideTick = 38;
    game->boss.patternTick = 10;  // no cross set this frame
    firingProfile(*game, 1);
    const Boss& boss = game->boss;
    const auto& b = game->bullets.slots;
    EXPECT_EQ(b[0].x, boss.x + 20);
    EXPECT_EQ(b[0].y, boss.y + 520);
    EXPECT_EQ(b[1].x, boss.x + 140);
    const std::vector<int> kinds{1, 2, 3, 2, 3, 2, 3};
    // All seven share the velocity of slot 0 although they start at different points. If each were
    // aimed on its own, the cluster would close up on its way to the target.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(b[i].kind, kinds[static_cast<std::size_t>(i)]);
        EXPECT_EQ(b[i].vx, b[0].vx);
        EXPECT_EQ(b[i].vy, b[0].vy);
    }
    EXPECT_EQ(game->boss.sideTick, 0);
}

TEST(BossPattern2, LowerMuzzleMirrorsTheUpperSpread) {
    auto game = bossWithPattern(2);
    // Main tick 32 is 2 + 3 * 10, a spread tick, and side tick 1 keeps the aimed triples out, so
    // slots 0 to 2 belong to the upper muzzle and 3 to 5 to the lower one.
    game->boss.patternTick = 32;
    game->boss.sideTick = 1;
    firingProfile(*game, 1);
    const auto& b = game->bullets.slots;
    EXPECT_EQ(b[0].vx, 10);
    EXPECT_EQ(b[0].vy, 60);
    EXPECT_EQ(b[3].vx, 10);
    EXPECT_EQ(b[3].vy, -60);
    EXPECT_EQ(b[4].vy, -20);
    EXPECT_EQ(b[3].y, game->boss.y + 760);
    EXPECT_EQ(b[0].kind, 4);
}

TEST(BossPattern2, MainVolleyComesBeforeTheSideVolley) {
    auto game = bossWithPattern(2);
    // Tick 20 is due on both timers. Bullets take consecutive slots, so the slot order shows the
    // firing order: the spread fills 0 to 5 and the triple follows from 6.
    game->boss.patternTick = 20;
    game->boss.sideTick = 20;
    firingProfile(*game, 1);
    EXPECT_EQ(game->bullets.slots[0].kind, 4);  // spread first
    EXPECT_EQ(game->bullets.slots[6].kind, 1);  // then the aimed triple
    EXPECT_EQ(game->bullets.slots[7].kind, 0);
}

TEST(BossPattern3, AimedBulletsGoWhereTheShipWasWhenAimWasTaken) {
    auto game = bossWithPattern(3);
    Boss& boss = game->boss;
    // The call at side tick 23 records the aim and fires nothing; the call at 24 fires one bullet.
    // Main ticks 1 and 2 have no ring, so that bullet is the one found at the cursor read between
    // the two calls.
    boss.sideTick = 23;
    boss.patternTick = 1;
    boss.attack(500, 500, game->bullets);
    EXPECT_EQ(boss.aimX, 500);
    EXPECT_EQ(boss.aimY, 500);
    const int before = game->bullets.cursor;
    boss.attack(2500, 2000, game->bullets);  // the ship has moved
    const EnemyBullet& b = game->bullets.slots[static_cast<std::size_t>(before)];
    // The expected velocity comes from the same fireAimed, so its rounding cancels out and the
    // comparison depends on the muzzle, speed and remembered point alone.
    BulletPool expected;
    expected.fireAimed(boss.x + 120, boss.y + 620, 500, 500, 60, 5);
    EXPECT_EQ(b.vx, expected.slots[0].vx);
    EXPECT_EQ(b.vy, expected.slots[0].vy);
    EXPECT_EQ(b.x, boss.x + 120);
    EXPECT_EQ(b.kind, 5);
}

TEST(BossPattern3, FourBulletsFromTheFrontGunAtSideTick50) {
    auto game = bossWithPattern(3);
    game->boss.sideTick = 50;
    // Main tick 1 has no ring, so all four bullets come from the side timer. Kind 5 in slot 3
    // matches the remembered-aim bullet of the test above, which puts that shot after the fan.
    game->boss.patternTick = 1;
    firingProfile(*game, 1);
    const auto& b = game->bullets.slots;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b[i].x, game->boss.x + 120);
        EXPECT_EQ(b[i].y, game->boss.y + 620);
    }
    EXPECT_EQ(b[0].kind, 0);
    EXPECT_EQ(b[2].kind, 0);
    EXPECT_EQ(b[3].kind, 5);
    EXPECT_EQ(game->bullets.cursor, 4);
}

TEST(BossPattern4, ThirtyVolleysOverrunTheBulletRing) {
    auto game = bossWithPattern(4);
    // Starting at 100 makes the wrap come early. 30 * 38 = 1140 bullets exceed the 850 slots, so
    // each slot is written at least once and the cursor ends at 1240 % 850 = 390.
    game->bullets.cursor = 100;
    int total = 0;
    for (const int n : firingProfile(*game, 106)) {
        total += n;
    }
    EXPECT_EQ(total, 30 * 38);
    EXPECT_EQ(game->bullets.cursor, (100 + 30 * 38) % kBulletSlots);
    int flying = 0;
    for (const EnemyBullet& b : game->bullets.slots) {
        // active is 0 or 1, so the sum counts flying bullets. Older ones are overwritten in
        // flight, which is why 850 remain of 1140.
        flying += b.active;
    }
    EXPECT_EQ(flying, kBulletSlots);
    EXPECT_EQ(game->boss.pattern, 5);
}

TEST(BossPattern4, VolleyIsCoreSixThenBothPodRings) {
    auto game = bossWithPattern(4);
    game->boss.patternTick = 32;
    firingProfile(*game, 1);
    const Boss& boss = game->boss;
    // The 38 slots split as 6 + 16 + 16: the core in 0 to 5, the first pod's ring in 6 to 21 and
    // the second pod's in 22 to 37.
    const auto& b = game->bullets.slots;
    EXPECT_EQ(b[0].x, boss.x + 1070);
    EXPECT_EQ(b[5].vx, -60);
    EXPECT_EQ(b[5].vy, 30);
    EXPECT_EQ(b[6].x, boss.x + 440);
    EXPECT_EQ(b[6].y, boss.y + 120);
    EXPECT_EQ(b[6].vx, -70);
    EXPECT_EQ(b[22].y, boss.y + 1130);
    EXPECT_EQ(b[37].vx, -60);
    EXPECT_EQ(b[37].vy, 30);
    for (int i = 0; i < 38; ++i) {
        EXPECT_EQ(b[i].kind, 1);
    }
}

TEST(BossPattern5, SideVolleyDueAt105LeavesBeforeTheChange) {
    auto game = bossWithPattern(5);
    // Tick 105 is the last of the pattern's 106. Four bullets at the cursor show that the side
    // volley fires before the hand-over in the same call clears its timer.
    game->boss.patternTick = 105;
    game->boss.sideTick = 2;
    firingProfile(*game, 1);
    EXPECT_EQ(game->bullets.cursor, 4);
    EXPECT_EQ(game->boss.pattern, 6);
    EXPECT_EQ(game->boss.patternTick, 0);
    EXPECT_EQ(game->boss.sideTick, 0);
}

TEST(BossPattern5, PodStreamsTurnInOppositeSenses) {
    auto game = bossWithPattern(5);
    // Main tick 1 adds nothing, so the four slots are one pod volley: two opposite bullets from
    // each pod, with vy mirrored between the pods at the same tick.
    game->boss.patternTick = 1;
    game->boss.sideTick = 4;
    firingProfile(*game, 1);
    const auto& b = game->bullets.slots;
    EXPECT_EQ(std::make_pair(b[0].vx, b[0].vy), std::make_pair(-60, -30));
    EXPECT_EQ(std::make_pair(b[1].vx, b[1].vy), std::make_pair(60, 30));
    EXPECT_EQ(std::make_pair(b[2].vx, b[2].vy), std::make_pair(-60, 30));
    EXPECT_EQ(std::make_pair(b[3].vx, b[3].vy), std::make_pair(60, -30));
    EXPECT_EQ(b[2].y, game->boss.y + 1130);
}

TEST(BossPattern6, WallsEnterFromTheScreenEdgesWhereverTheBossIs) {
    auto game = bossWithPattern(6);
    // An arbitrary place for the boss: a wall positioned relative to it would miss the fixed
    // coordinates below.
    game->boss.x = 1234;
    game->boss.y = 567;
    // By tick 96 all four walls fire together. Their sizes explain the rows of the volley table: 5
    // from the bottom, then 4 from the top (9), 3 from the right (12) and 3 from the left (15).
    game->boss.patternTick = 96;
    firingProfile(*game, 1);
    struct Expected {
        int x, y, vx, vy;
    };
    // Listed in firing order, which is also the order in which the walls join in. Top bullets sit
    // midway between the bottom ones, 320 units to the side.
    const std::vector<Expected> expected{
        {320, 2380, 0, -60},  {960, 2380, 0, -60}, {1600, 2380, 0, -60}, {2240, 2380, 0, -60},
        {2880, 2380, 0, -60}, {640, 0, 0, 60},     {1280, 0, 0, 60},     {1920, 0, 0, 60},
        {2560, 0, 0, 60},     {3200, 340, -60, 0}, {3200, 1020, -60, 0}, {3200, 1700, -60, 0},
        {0, 680, 60, 0},      {0, 1360, 60, 0},    {0, 2040, 60, 0}};
    // Stops the test here if the count is off, since the loop would otherwise compare slots that
    // were not fired this time.
    ASSERT_EQ(game->bullets.cursor, 15);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const EnemyBullet& b = game->bullets.slots[i];
        EXPECT_EQ(b.x, expected[i].x);
        EXPECT_EQ(b.y, expected[i].y);
        EXPECT_EQ(b.vx, expected[i].vx);
        EXPECT_EQ(b.vy, expected[i].vy);
        EXPECT_EQ(b.kind, 0);
    }
    game->bullets.update();
    EXPECT_EQ(game->bullets.slots[0].active, 1);  // the bottom row starts inside the field
}

TEST(BossPattern6, ClustersAimAtScreenPointsNotTheShip) {
    auto game = bossWithPattern(6);
    game->boss.patternTick = 25;
    // The ship is put at the top left corner. A bullet aimed there from inside the field could not
    // have a positive vy, which the last check rules on.
    game->boss.attack(0, 0, game->bullets);
    const Boss& boss = game->boss;
    BulletPool expected;
    expected.fireAimed(boss.x + 650, boss.y + 900, 1060, 2400, 80, 5);
    expected.fireAimed(boss.x + 750, boss.y + 840, 1160, 2340, 80, 6);
    const auto& b = game->bullets.slots;
    EXPECT_EQ(b[0].vx, expected.slots[0].vx);
    EXPECT_EQ(b[0].vy, expected.slots[0].vy);
    EXPECT_EQ(b[1].x, boss.x + 750);
    EXPECT_EQ(b[1].kind, 6);
    // Slot 7 starts the second cluster of the pair, with the same centre kind as slot 0.
    EXPECT_EQ(b[7].kind, 5);
    EXPECT_GT(b[0].vy, 0);
}

}  // namespace
}  // namespace arcwing
