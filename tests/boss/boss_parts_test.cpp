// Boss parts: where each stage puts them, how they follow, die, animate and fire.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boss_fixture.h"

namespace arcwing {
namespace {

using testing::bulletsFiredSince;
using testing::gameWithArrivingBoss;
using testing::gameWithBossAtRest;

// Checks the boss's guns, pods and turrets, which occupy its part slots, through single calls on a
// GameState. bossAppearance places them, updateBoss moves the live ones with the body, drawing
// steps the pods' animation and consumes a part's flash, and attack counts the part's own tick and
// fires from it. An empty slot has type 0, does not follow the boss and does not fire. Positions
// are in tenths of a pixel. Some tests set the tick and the bullet cursor by hand to reach one
// volley directly.
struct LayoutCase {
    int stage, slot, type, x, y, frame, attackKind, layer, hitPoints, scoreValue;
};

class BossPartLayout : public ::testing::TestWithParam<LayoutCase> {};

// A part stands at the boss's position plus its own offset: slot 1 of stage 1 is at 3300 + 190 =
// 3490 and 650 + 760 = 1410. Empty slots read 0 except for gaugeGain, which is 2 there too.
TEST_P(BossPartLayout, SetUpAtTheArrivingBoss) {
    const LayoutCase& c = GetParam();
    auto game = gameWithArrivingBoss(c.stage);
    const BossPart& part = game->parts[static_cast<std::size_t>(c.slot)];
    EXPECT_EQ(part.type, c.type);
    EXPECT_EQ(part.x, c.x);
    EXPECT_EQ(part.y, c.y);
    EXPECT_EQ(part.frame, c.frame);
    EXPECT_EQ(part.attackKind, c.attackKind);
    EXPECT_EQ(part.layer, c.layer);
    EXPECT_EQ(part.hitPoints, c.hitPoints);
    EXPECT_EQ(part.scoreValue, c.scoreValue);
    EXPECT_EQ(part.gaugeGain, 2);
    EXPECT_EQ(part.attackTick, 0);
}

// Stage 1 arrives at (3300, 650), stage 2 at (3450, 650).
INSTANTIATE_TEST_SUITE_P(Stages, BossPartLayout,
                         ::testing::Values(LayoutCase{1, 0, 101, 3490, 650, 0, 1, 1, 175, 200},
                                           LayoutCase{1, 1, 101, 3490, 1410, 1, 1, 1, 175, 200},
                                           LayoutCase{1, 2, 101, 4020, 650, 2, 1, 1, 175, 200},
                                           LayoutCase{1, 3, 101, 4020, 1410, 3, 1, 1, 175, 200},
                                           LayoutCase{1, 4, 102, 3380, 180, 0, 2, 1, 200, 400},
                                           LayoutCase{1, 5, 102, 3380, 1500, 3, 2, 1, 200, 400},
                                           LayoutCase{1, 6, 102, 4050, 170, 1, 2, 1, 200, 400},
                                           LayoutCase{1, 7, 102, 4050, 1510, 4, 2, 1, 200, 400},
                                           LayoutCase{1, 8, 0, 0, 0, 0, 0, 0, 0, 0},
                                           LayoutCase{2, 0, 201, 3050, 670, 0, 3, 2, 200, 300},
                                           LayoutCase{2, 1, 201, 3050, 1560, 0, 3, 2, 200, 300},
                                           LayoutCase{2, 2, 201, 4390, 550, 0, 4, 2, 200, 300},
                                           LayoutCase{2, 3, 201, 4390, 1680, 0, 4, 2, 200, 300},
                                           LayoutCase{2, 4, 0, 0, 0, 0, 0, 0, 0, 0},
                                           LayoutCase{2, 11, 0, 0, 0, 0, 0, 0, 0, 0}),
                         [](const auto& caseInfo) {
                             return "Stage" + std::to_string(caseInfo.param.stage) + "Slot" +
                                    std::to_string(caseInfo.param.slot);
                         });

// Damage of 500 is more than the gun's 175, so slot 3 is cleared and updateBoss must leave it at
// 0, while slot 0 keeps its offset from the body's new position.
TEST(BossPart, FollowsTheBossWhileAliveOnly) {
    auto game = gameWithArrivingBoss(1);
    game->parts[3].damage(500);
    updateBoss(*game);
    EXPECT_EQ(game->parts[0].x, game->boss.x + 190);
    EXPECT_EQ(game->parts[0].y, game->boss.y);
    EXPECT_EQ(game->parts[3].x, 0);
}

// Taking 2 from 3 leaves a living part with 1. Taking 2 from 2 or from 1 kills it, and the hit
// points then read 0, not -1.
TEST(BossPart, DiesWhenHitPointsAreNoLongerAboveZero) {
    struct Case {
        int hitPoints, amount;
        bool dies;
    };
    for (const Case c : {Case{3, 2, false}, Case{2, 2, true}, Case{1, 2, true}}) {
        SCOPED_TRACE(c.hitPoints);
        BossPart part;
        part.setUp(101, 0, 0, 190, 0, 0, 1);
        part.hitPoints = c.hitPoints;
        part.damage(c.amount);
        EXPECT_EQ(part.type == 0, c.dies);
        if (c.dies) {
            EXPECT_EQ(part.hitPoints, 0);
            EXPECT_EQ(part.gaugeGain, 2);  // an empty slot still reads 2
            EXPECT_EQ(part.layer, 0);
        }
    }
}

// updateBoss leaves the cell alone and the draw moves it on by one. The pod in slot 5 starts at 3
// and wraps after cell 5, giving 4, 5, 0; the gun in slot 2 stays on cell 2.
TEST(BossPart, PodsAnimateOnlyWhenDrawnGunsKeepTheirCell) {
    auto game = gameWithArrivingBoss(1);
    std::vector<int> podFrames;
    for (int i = 0; i < 7; ++i) {
        updateBoss(*game);
        EXPECT_EQ(game->parts[5].frame, i == 0 ? 3 : podFrames.back());
        drawBossAirbornePass(*game);
        podFrames.push_back(game->parts[5].frame);
    }
    EXPECT_EQ(podFrames, (std::vector<int>{4, 5, 0, 1, 2, 3, 4}));
    EXPECT_EQ(game->parts[2].frame, 2);
}

TEST(BossPart, PartFlashIsTakenByItsPass) {
    auto game = gameWithBossAtRest(2);
    game->parts[1].flashing = 1;
    drawBossGroundPass(*game);
    EXPECT_EQ(game->parts[1].flashing, 0);
    EXPECT_EQ(game->parts[1].flashCooldown, 1);
    clearBossFlashMarks(*game);
    EXPECT_EQ(game->parts[1].flashCooldown, 0);
}

struct FirstShotCase {
    std::string name;
    int stage, slot;
    std::vector<int> firingTicks;  // attack calls (from 0) that fire, within 250 calls
    int bulletsPerVolley;
};

class BossPartAttack : public ::testing::TestWithParam<FirstShotCase> {};

// A part's tick starts at 0, like the call count. A gun fires on tick 45 and starts again from 0,
// so its volleys come 46 calls apart: 45, 91, 137.
TEST_P(BossPartAttack, FiresOnItsTimetable) {
    const FirstShotCase& c = GetParam();
    auto game = gameWithBossAtRest(c.stage);
    BossPart& part = game->parts[static_cast<std::size_t>(c.slot)];
    std::vector<int> fired;
    for (int t = 0; t < 250; ++t) {
        const int before = game->bullets.cursor;
        part.attack(1000, 1000, game->bullets);
        const int n = bulletsFiredSince(*game, before);
        if (n > 0) {
            EXPECT_EQ(n, c.bulletsPerVolley) << "call " << t;
            fired.push_back(t);
        }
    }
    EXPECT_EQ(fired, c.firingTicks);
}

// A cycle is 121 calls. Volleys come on every second tick from 50 to 114, 33 in all, and those of
// the second cycle run from call 171 to 235.
std::vector<int> rearTurretTicks() {
    std::vector<int> ticks;
    for (const int cycle : {0, 121}) {
        for (int t = 50; t <= 114; t += 2) {
            if (cycle + t < 250) {
                ticks.push_back(cycle + t);
            }
        }
    }
    return ticks;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BossPartAttack,
    ::testing::Values(FirstShotCase{"GunEvery46", 1, 0, {45, 91, 137, 183, 229}, 3},
                      FirstShotCase{"PodEvery56", 1, 4, {55, 111, 167, 223}, 16},
                      FirstShotCase{"FrontTurretEvery41", 2, 0, {40, 81, 122, 163, 204, 245}, 1},
                      FirstShotCase{"RearTurretSweepsThenRests", 2, 2, rearTurretTicks(), 2},
                      FirstShotCase{"EmptySlotNeverFires", 1, 9, {}, 0}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

// Tick 45 is the gun's firing tick. The three bullets start 60 apart vertically and share one
// velocity, so they keep their spacing. The target at x 400 is left of the gun, hence the negative
// vx.
TEST(BossPartAttack, GunTripleFliesSideBySide) {
    auto game = gameWithBossAtRest(1);
    BossPart& gun = game->parts[0];
    gun.attackTick = 45;
    game->bullets.cursor = 0;
    gun.attack(400, 1500, game->bullets);
    const auto& b = game->bullets.slots;
    EXPECT_EQ(b[0].x, gun.hitCentreX() - 80);
    EXPECT_EQ(b[0].y, gun.hitCentreY());
    EXPECT_EQ(b[1].y, gun.hitCentreY() + 60);
    EXPECT_EQ(b[2].y, gun.hitCentreY() - 60);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b[i].kind, 0);
        EXPECT_EQ(b[i].vx, b[0].vx);
        EXPECT_EQ(b[i].vy, b[0].vy);
    }
    EXPECT_LT(b[0].vx, 0);
    EXPECT_EQ(gun.attackTick, 0);
}

// The row is (tick - 50) / 2 modulo 16: tick 58 gives row 4 and tick 80 the last row, 15. Ticks 82
// and 114 give 16 and 32, which wrap to row 0 and repeat the velocities of tick 50.
TEST(BossPartAttack, RearTurretSweepRowsWrapAfterSixteen) {
    auto game = gameWithBossAtRest(2);
    BossPart& turret = game->parts[2];
    struct Case {
        int tick, vx1, vy1, vx2, vy2;
    };
    for (const Case c :
         {Case{50, -50, -30, -50, 30}, Case{58, -60, 10, -20, 60}, Case{80, -60, 20, -50, -40},
          Case{82, -50, -30, -50, 30}, Case{114, -50, -30, -50, 30}}) {
        SCOPED_TRACE(c.tick);
        turret.attackTick = c.tick;
        // Puts each case's volley in slots 0 and 1, where the checks look for it.
        game->bullets.cursor = 0;
        turret.attack(0, 0, game->bullets);
        const auto& b = game->bullets.slots;
        EXPECT_EQ(b[0].x, turret.x + 190);
        EXPECT_EQ(b[0].y, turret.y + 160);
        EXPECT_EQ(b[0].kind, 7);
        EXPECT_EQ(b[0].vx, c.vx1);
        EXPECT_EQ(b[0].vy, c.vy1);
        EXPECT_EQ(b[1].vx, c.vx2);
        EXPECT_EQ(b[1].vy, c.vy2);
    }
}

}  // namespace
}  // namespace arcwing
