// Enemy attacks: when each kind fires and how many bullets, where the bullets leave the enemy
// and what they aim at, including the aim points some kinds remember.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "bullet/bullet_pool.h"
#include "enemy/enemy.h"

namespace arcwing {
namespace {

// Runs a motionless enemy's attack one frame at a time and collects the bullets it adds to a
// private ring. The schedule test compares firing frames and volley sizes for the attack kinds;
// the tests after it pick single volleys and compare start point, velocity and kind. Frames count
// from 0 at the spawn, so a test that wants frame 23 first runs 23 frames. Aimed shots are
// compared with what fireAimed itself produces, so those checks cover the muzzle, target, speed
// and kind handed to it, not its arithmetic.
constexpr int kShipCentreX = 580, kShipCentreY = 650;

// One enemy firing into its own bullet ring, frame after frame from its spawn frame on.
struct Shooter {
    std::unique_ptr<BulletPool> bullets = std::make_unique<BulletPool>();
    AttachmentPool attachments;
    Enemy enemy;

    // The enemy stays at (2000, 1000), because no test here moves it. Muzzle positions below are
    // therefore that corner plus a fixed offset.
    Shooter(int type, int attackKind) {
        enemy.spawn(type, 2000, 1000, 0, 0, 0, MoveNone, attackKind, attachments);
    }

    // Runs one frame; returns the bullets it launched, in order.
    std::vector<EnemyBullet> frame(int targetX = kShipCentreX, int targetY = kShipCentreY) {
        // The ring's cursor marks the next slot to fill, so the slots from here up to its new
        // value are this frame's bullets. A volley that filled the whole ring would bring the
        // cursor back to the same slot and look like silence.
        const int before = bullets->cursor;
        enemy.attack(targetX, targetY, *bullets);
        std::vector<EnemyBullet> fired;
        for (int slot = before; slot != bullets->cursor; slot = (slot + 1) % kBulletSlots) {
            // Copies the bullet, so the result stays valid when later frames reuse the slot.
            fired.push_back(bullets->slots[static_cast<std::size_t>(slot)]);
        }
        return fired;
    }
};

// The bullet fireAimed would launch.
EnemyBullet aimedBullet(int fromX, int fromY, int toX, int toY, int speed, int kind) {
    // A fresh pool starts at slot 0, so the single shot is found there.
    BulletPool reference;
    reference.fireAimed(fromX, fromY, toX, toY, speed, kind);
    return reference.slots[0];
}

void expectSameBullet(const EnemyBullet& actual, const EnemyBullet& expected) {
    // Checked against 1 rather than the expected bullet's field, so a bullet that was not launched
    // fails even if the other fields agree.
    EXPECT_EQ(actual.active, 1);
    EXPECT_EQ(actual.kind, expected.kind);
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.vx, expected.vx);
    EXPECT_EQ(actual.vy, expected.vy);
}

struct ScheduleCase {
    const char* name;
    int type, attackKind, frames;
    std::vector<std::pair<int, int>> volleys;  // (frame counted from the spawn frame, bullets)
};
// GoogleTest calls this to print the parameter in failure messages, giving the case name instead
// of raw bytes.
void PrintTo(const ScheduleCase& c, std::ostream* os) {
    *os << c.name;
}

class AttackScheduleTest : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(AttackScheduleTest, FiresOnItsFramesWithItsVolleySizes) {
    const ScheduleCase& c = GetParam();
    Shooter shooter(c.type, c.attackKind);
    std::vector<std::pair<int, int>> volleys;
    for (int frame = 0; frame < c.frames; ++frame) {
        const int fired = static_cast<int>(shooter.frame().size());
        // Silent frames are left out, so a kind that does not fire is expected to give an empty
        // list. Comparing the whole list afterwards also catches extra, missing or late volleys.
        if (fired > 0) {
            volleys.emplace_back(frame, fired);
        }
    }
    EXPECT_EQ(volleys, c.volleys);
}

// Several rows run just far enough to catch the first volley of the next cycle, which pins the
// cycle length: Kind8Bomber fires at 20 and again at 57, so its cycle is 37 frames.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AttackScheduleTest,
    ::testing::Values(
        ScheduleCase{"Kind1Fighter", 101, 1, 72, {{23, 1}, {47, 1}, {71, 1}}},
        ScheduleCase{"Kind2Carrier",
                     105,
                     2,
                     101,
                     {{37, 2},
                      {40, 2},
                      {43, 2},
                      {46, 2},
                      {49, 2},
                      {52, 2},
                      {55, 5},
                      {58, 5},
                      {61, 5},
                      {100, 2}}},
        ScheduleCase{"Kind3SpreadTurret", 206, 3, 67, {{29, 9}, {66, 9}}},
        ScheduleCase{
            "Kind4TwinCannon", 207, 4, 85, {{35, 2}, {38, 2}, {41, 2}, {44, 2}, {47, 2}, {84, 2}}},
        ScheduleCase{"Kind5NeverFires", 105, 5, 130, {}},
        ScheduleCase{"Kind6GunPost", 201, 6, 70, {{32, 1}, {35, 1}, {69, 1}}},
        ScheduleCase{"Kind7FortressFirstCycle",
                     205,
                     7,
                     62,
                     {{4, 2},
                      {9, 2},
                      {14, 2},
                      {19, 2},
                      {24, 2},
                      {29, 2},
                      {34, 2},
                      {39, 2},
                      {44, 2},
                      {45, 10},
                      {49, 2},
                      {50, 10},
                      {54, 2},
                      {55, 10},
                      {59, 2},
                      {60, 10}}},
        ScheduleCase{
            "Kind8Bomber", 106, 8, 58, {{20, 2}, {23, 2}, {26, 2}, {29, 2}, {32, 2}, {57, 2}}},
        ScheduleCase{"Kind9Walker",
                     208,
                     9,
                     54,
                     {{20, 2}, {22, 2}, {24, 2}, {26, 2}, {28, 2}, {30, 2}, {53, 2}}},
        ScheduleCase{"Kind10RailGun",
                     209,
                     10,
                     33,
                     {{2, 1},
                      {4, 1},
                      {6, 1},
                      {8, 1},
                      {10, 1},
                      {16, 1},
                      {18, 1},
                      {20, 1},
                      {22, 1},
                      {24, 1},
                      {32, 1}}},
        ScheduleCase{"Kind11StarTurret", 210, 11, 66, {{30, 8}, {33, 8}, {65, 8}}},
        // Pairs on the 33-frame cycle, fans on the 52-frame one; both at frame 40.
        ScheduleCase{"Kind12Gunship",
                     107,
                     12,
                     50,
                     {{3, 4},
                      {7, 4},
                      {11, 4},
                      {15, 4},
                      {19, 4},
                      {23, 4},
                      {27, 4},
                      {32, 4},
                      {36, 4},
                      {40, 9},
                      {43, 5},
                      {44, 4},
                      {46, 5},
                      {48, 4}}},
        ScheduleCase{"Kind13BatteryGrowingFan",
                     211,
                     13,
                     90,
                     {{38, 2}, {41, 4}, {44, 6}, {47, 8}, {50, 10}, {89, 2}}},
        ScheduleCase{"FreeSlotIsSilent", 0, 0, 100, {}}),
    [](const ::testing::TestParamInfo<ScheduleCase>& caseInfo) { return caseInfo.param.name; });

TEST(Attack, FighterShootsFromItsLeftEdge) {
    Shooter shooter(101, 1);
    for (int frame = 0; frame < 23; ++frame) {
        shooter.frame();
    }
    const auto fired = shooter.frame();
    ASSERT_EQ(fired.size(), 1u);
    // The muzzle is on the left edge, 190 units (19 pixels) below the top.
    expectSameBullet(fired[0], aimedBullet(2000, 1000 + 190, kShipCentreX, kShipCentreY, 80, 0));
}

TEST(Attack, FortressBurstComesBeforeTheSidePair) {
    Shooter shooter(205, 7);
    // In the first cycle the two attacks do not coincide: bursts come at 45, 50, 55 and 60, side
    // pairs at 49, 54 and 59. Frame 169 is one where they do, and the two asserts confirm it
    // before the volley is examined.
    for (int frame = 0; frame < 169; ++frame) {
        shooter.frame();
    }
    ASSERT_EQ(shooter.enemy.attackTick, 45);
    ASSERT_EQ(shooter.enemy.sideTick, 4);
    const auto fired = shooter.frame();
    // Ten burst bullets followed by the side pair. The order matters because it decides which ring
    // slots they take.
    ASSERT_EQ(fired.size(), 12u);
    const int cx = 2000 + 260, cy = 1000 + 400;
    // Burst A: the first arm starts left of the centre flying left, the second arm right.
    expectSameBullet(fired[0], EnemyBullet{1, 6, -50, 0, cx - 100, cy});
    // Index 4 ends the first arm of five and index 5 begins the second. Each checked bullet starts
    // two steps out from the centre along its own velocity: (-10, 40) starts at (-20, 80).
    expectSameBullet(fired[4], EnemyBullet{1, 6, -10, 40, cx - 20, cy + 80});
    expectSameBullet(fired[5], EnemyBullet{1, 6, 50, 0, cx + 100, cy});
    expectSameBullet(fired[9], EnemyBullet{1, 6, 10, -40, cx + 20, cy - 80});
    // The pair leaves the fortress centre and brackets the ship, one shot aimed 30 above its
    // centre and the other 30 below.
    expectSameBullet(fired[10], aimedBullet(cx, cy, kShipCentreX, kShipCentreY - 30, 70, 6));
    expectSameBullet(fired[11], aimedBullet(cx, cy, kShipCentreX, kShipCentreY + 30, 70, 6));
}

TEST(Attack, CarrierAimsAtWhereTheShipWas) {
    Shooter shooter(105, 2);
    for (int frame = 0; frame < 36; ++frame) {
        shooter.frame();
    }
    shooter.frame(1000, 1200);  // t = 36: the point is taken
    // The target passed now is a decoy. Both shots must go to (1000, 1200), the point remembered
    // one frame earlier.
    const auto fired = shooter.frame(2500, 300);
    ASSERT_EQ(fired.size(), 2u);
    expectSameBullet(fired[0], aimedBullet(2130, 1070, 1000, 1200, 60, 6));
    expectSameBullet(fired[1], aimedBullet(2130, 1550, 1000, 1200, 60, 6));
}

// The remembered point starts 40 left of the ship, and a volley moves it 40 further left before
// firing. From 960 the five shots aim at x = 920, 880, 840, 800 and 760.
TEST(Attack, RailGunWalksItsAimLeft) {
    Shooter shooter(209, 10);
    shooter.frame(1000, 700);  // t = 0
    shooter.frame(1000, 700);  // t = 1: aim (960, 700)
    for (int volley = 0; volley < 5; ++volley) {
        SCOPED_TRACE(volley);
        // The ship goes elsewhere; the shots keep walking from the remembered point.
        const auto fired = shooter.frame(300 + 100 * volley, 2000);
        ASSERT_EQ(fired.size(), 1u);
        expectSameBullet(fired[0], aimedBullet(2020, 1090, 960 - 40 * (volley + 1), 700, 70, 6));
        // The gun fires on every second frame of the volley, so one silent frame has to pass
        // between shots.
        shooter.frame(300, 2000);
    }
    EXPECT_EQ(shooter.enemy.aimX, 760);
}

TEST(Attack, BatteryFanGrowsAroundItsAimedShot) {
    Shooter shooter(211, 13);
    // Runs frames 0 to 37, so the first volley falls on the next call.
    for (int frame = 0; frame < 38; ++frame) {
        shooter.frame();
    }
    // t = 37 took (ship centre - 20); each volley first moves it 60 further left.
    for (int volley = 0; volley < 5; ++volley) {
        SCOPED_TRACE(volley);
        // The ship is reported elsewhere, yet the aimed shot must still follow the remembered
        // point.
        const auto fired = shooter.frame(100, 100);
        ASSERT_EQ(fired.size(), static_cast<std::size_t>(2 + 2 * volley));
        // The aim x is 580 - 20 - 60 = 500 for the first volley and 260 for the fifth.
        expectSameBullet(fired[0], aimedBullet(2120, 1330, kShipCentreX - 20 - 60 * (volley + 1),
                                               kShipCentreY, 60, 6));
        expectSameBullet(fired[1], EnemyBullet{1, 0, -60, 0, 2120, 1330});
        if (volley == 4) {
            // The pair added by the last volley is symmetric about the muzzle height 1330: it
            // starts 200 above and 200 below, with opposite vertical speeds.
            expectSameBullet(fired[8], EnemyBullet{1, 0, -20, -50, 2200, 1130});
            expectSameBullet(fired[9], EnemyBullet{1, 0, -20, 50, 2200, 1530});
        }
        // Volleys are three frames apart, so two silent frames lead up to the next one.
        shooter.frame();
        shooter.frame();
    }
}

TEST(Attack, GunshipBladesTurnInOppositeDirections) {
    Shooter shooter(107, 12);
    for (int frame = 0; frame < 7; ++frame) {
        shooter.frame();
    }
    const auto fired = shooter.frame();  // t = 7
    ASSERT_EQ(fired.size(), 4u);
    // One blade sits at y + 560 and the other at y + 120, and each throws two bullets in exactly
    // opposite directions. The second blade's velocities mirror the first's vertically, which is
    // what turning the other way looks like at the same tick.
    expectSameBullet(fired[0], EnemyBullet{1, 0, -60, -30, 2210, 1560});
    expectSameBullet(fired[1], EnemyBullet{1, 0, 60, 30, 2210, 1560});
    expectSameBullet(fired[2], EnemyBullet{1, 0, -60, 30, 2210, 1120});
    expectSameBullet(fired[3], EnemyBullet{1, 0, 60, -30, 2210, 1120});
}

TEST(Attack, TimersOfAFreeSlotKeepCountingUntilASpawn) {
    Shooter shooter(0, 0);
    for (int frame = 0; frame < 100; ++frame) {
        shooter.frame();
    }
    // Neither timer wraps or stops without an attack kind, so a slot can hold a large count when
    // it is reused. The spawn must therefore reset attackTick, or the new enemy would start in the
    // middle of its cycle.
    EXPECT_EQ(shooter.enemy.attackTick, 100);
    EXPECT_EQ(shooter.enemy.sideTick, 100);
    shooter.enemy.spawn(101, 2000, 1000, 0, 0, 1, MoveNone, 1, shooter.attachments);
    EXPECT_EQ(shooter.enemy.attackTick, 0);
}

}  // namespace
}  // namespace arcwing
