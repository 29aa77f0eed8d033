// The enemy bullet ring: aimed launches, the cursor's wrap, leaving the field, clearing and
// drawing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/cell_probe.h"
#include "shell/game_state.h"

namespace arcwing {
namespace {

// The rows fit this arithmetic: a zero difference counts as 1, the distance is rounded up, and
// speed * difference / distance is truncated toward zero. From (2000, 1000) to (2000, 1010) the
// differences are 1 and 10, the distance 10.05 becomes 11, and the velocity is 80 / 11 = 7 and 800
// / 11 = 72. With equal points both differences are 1 and the distance 2, so a speed of 80 gives
// 40 and 40.
struct AimCase {
    const char* name;
    int fromX, fromY, toX, toY, speed;
    int vx, vy;
};

class FireAimed : public ::testing::TestWithParam<AimCase> {};

TEST_P(FireAimed, LaunchesFromTheMuzzleWithTheRoundedVelocity) {
    const AimCase& c = GetParam();
    BulletPool pool;
    // A cursor away from 0 shows that the launch uses the slot at the cursor and then moves it on
    // by one.
    pool.cursor = 17;
    pool.fireAimed(c.fromX, c.fromY, c.toX, c.toY, c.speed, 6);
    const EnemyBullet& bullet = pool.slots[17];
    EXPECT_EQ(bullet.active, 1);
    EXPECT_EQ(bullet.kind, 6);
    EXPECT_EQ(bullet.vx, c.vx);
    EXPECT_EQ(bullet.vy, c.vy);
    EXPECT_EQ(bullet.x, c.fromX);
    EXPECT_EQ(bullet.y, c.fromY);
    EXPECT_EQ(pool.cursor, 18);
}

// The rounding makes the speed a little short and leans it toward the axes.
INSTANTIATE_TEST_SUITE_P(
    Bullets, FireAimed,
    ::testing::Values(AimCase{"ExactDistance", 100, 100, 130, 140, 80, 48, 64},
                      AimCase{"AlmostLevelToTheLeft", 2000, 1190, 500, 1200, 80, -79, 0},
                      AimCase{"StraightDownFar", 2000, 1000, 2000, 1500, 80, 0, 79},
                      AimCase{"StraightDownCloseDriftsSideways", 2000, 1000, 2000, 1010, 80, 7, 72},
                      AimCase{"StraightLeftLevel", 2000, 1000, 1000, 1000, 80, -79, 0},
                      AimCase{"OntoItselfGoesDownRight", 2000, 1000, 2000, 1000, 80, 40, 40},
                      AimCase{"OntoItselfOddSpeed", 500, 500, 500, 500, 45, 22, 22},
                      AimCase{"UpLeftTruncatesTowardZero", 0, 0, -10, -20, 80, -34, -69},
                      AimCase{"AcrossTheScreenFast", 3200, 0, 0, 2400, 120, -96, 72}),
    [](const ::testing::TestParamInfo<AimCase>& row) { return std::string(row.param.name); });

TEST(BulletRing, FireAtTheLastSlotWrapsTheCursor) {
    BulletPool pool;
    // Slot 849 is the last of the 850, so the cursor must come back to 0 instead of reaching 850.
    pool.cursor = 849;
    pool.fire(3, 10, 20, 1000, 1100);
    EXPECT_EQ(pool.slots[849].active, 1);
    EXPECT_EQ(pool.slots[849].kind, 3);
    EXPECT_EQ(pool.cursor, 0);
}

TEST(BulletRing, VolleyAcrossTheWrapTakesConsecutiveSlots) {
    BulletPool pool;
    pool.cursor = 849;
    for (int i = 0; i < 10; ++i) {
        // vx carries the firing index, so the loop below can tell which bullet went into which
        // slot.
        pool.fire(0, i, 0, 100 * i, 500);
    }
    const int expected[] = {849, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pool.slots[expected[i]].active, 1);
        EXPECT_EQ(pool.slots[expected[i]].vx, i);
    }
    // The neighbours on both sides of the run, 848 before it and 9 after it, must stay free.
    EXPECT_EQ(pool.slots[9].active, 0);
    EXPECT_EQ(pool.slots[848].active, 0);
    EXPECT_EQ(pool.cursor, 9);
}

// Firing does not look for a free slot: whatever is at the cursor is overwritten, flying or not.
// With the ring full, the oldest bullets are lost first.
TEST(BulletRing, FireReplacesAFlyingBullet) {
    BulletPool pool;
    pool.fire(1, 5, 5, 100, 100);
    pool.cursor = 0;
    pool.fire(7, -30, 0, 2000, 900);
    const EnemyBullet& bullet = pool.slots[0];
    EXPECT_EQ(bullet.kind, 7);
    EXPECT_EQ(bullet.vx, -30);
    EXPECT_EQ(bullet.x, 2000);
}

// endX and endY are 0 in the rows where the bullet leaves, because freeing a slot also zeroes its
// position.
struct FlightCase {
    const char* name;
    int x, y, vx, vy;
    bool alive;
    int endX, endY;
};

class BulletFlight : public ::testing::TestWithParam<FlightCase> {};

TEST_P(BulletFlight, OneUpdate) {
    const FlightCase& c = GetParam();
    BulletPool pool;
    pool.fire(4, c.vx, c.vy, c.x, c.y);
    // The border test applies to the position after the move. A bullet launched outside at 3240
    // survives with vx -40, since it reaches 3200, but is freed with -39, since 3201 is still
    // outside.
    pool.update();
    const EnemyBullet& bullet = pool.slots[0];
    EXPECT_EQ(bullet.active != 0, c.alive);
    EXPECT_EQ(bullet.x, c.endX);
    EXPECT_EQ(bullet.y, c.endY);
    // A freed slot keeps its kind and velocity; they no longer matter.
    EXPECT_EQ(bullet.kind, 4);
    EXPECT_EQ(bullet.vx, c.vx);
}

// The field is 0..3200 x 0..2400 with the borders inside it.
INSTANTIATE_TEST_SUITE_P(
    Bullets, BulletFlight,
    ::testing::Values(FlightCase{"Flies", 1000, 1000, -37, 12, true, 963, 1012},
                      FlightCase{"OnLeftBorder", 10, 500, -10, 0, true, 0, 500},
                      FlightCase{"PastLeftBorder", 9, 500, -10, 0, false, 0, 0},
                      FlightCase{"OnRightBorder", 3190, 500, 10, 0, true, 3200, 500},
                      FlightCase{"PastRightBorder", 3191, 500, 10, 0, false, 0, 0},
                      FlightCase{"OnTopBorder", 500, 30, 0, -30, true, 500, 0},
                      FlightCase{"PastTopBorder", 500, 29, 0, -30, false, 0, 0},
                      FlightCase{"OnBottomBorder", 500, 2350, 0, 50, true, 500, 2400},
                      FlightCase{"PastBottomBorder", 500, 2351, 0, 50, false, 0, 0},
                      FlightCase{"LaunchedBeyondRightComesIn", 3240, 800, -40, 0, true, 3200, 800},
                      FlightCase{"LaunchedBeyondRightTooSlow", 3240, 800, -39, 0, false, 0, 0}),
    [](const ::testing::TestParamInfo<FlightCase>& row) { return std::string(row.param.name); });

TEST(BulletRing, UpdateLeavesFreeSlotsAlone) {
    BulletPool pool;
    // The fields are active, kind, vx, vy, x, y. The slot is free but has a velocity, so an update
    // that moved free slots would shift it to 130.
    pool.slots[5] = EnemyBullet{0, 2, 30, 30, 100, 100};
    pool.update();
    EXPECT_EQ(pool.slots[5].x, 100);
    EXPECT_EQ(pool.slots[5].y, 100);
}

TEST(BulletRing, ClearAllFreesEverySlotAndKeepsTheCursor) {
    BulletPool pool;
    // Seven bullets from 845 fill 845 to 849 and then 0 and 1, so both ends of the ring hold
    // something to clear and the cursor stands at 2.
    pool.cursor = 845;
    for (int i = 0; i < 7; ++i) {
        pool.fire(5, 10, 10, 1000, 1000);
    }
    ASSERT_EQ(pool.cursor, 2);
    pool.clearAll();
    for (const EnemyBullet& bullet : pool.slots) {
        EXPECT_EQ(bullet.active, 0);
        EXPECT_EQ(bullet.kind, 0);
        EXPECT_EQ(bullet.vx, 0);
        EXPECT_EQ(bullet.x, 0);
    }
    EXPECT_EQ(pool.cursor, 2);
    // The next bullet continues at slot 2, so clearing restarts neither the ring nor its order.
    pool.fire(1, 0, 0, 50, 50);
    EXPECT_EQ(pool.slots[2].active, 1);
}

TEST(BulletDrawing, EachFlyingBulletShowsTheCellOfItsKind) {
    testing::DrawnGame drawn;
    drawn.paint(Image::EnemyBullet, 1, kBulletKinds, 6, kBulletCell);
    BulletPool& bullets = drawn.game->bullets;
    // Positions are in tenths of a pixel and are truncated for drawing: 105 becomes 10 and 209
    // becomes 20. The kind selects the column of the picture strip, so kind 7 shows cell {0, 7}.
    bullets.fire(0, 0, 0, 105, 209);  // pixel (10, 20)
    bullets.fire(7, 0, 0, 1009, 50);  // pixel (100, 5)
    bullets.fire(3, 0, 0, 2000, 2000);
    // The third bullet took slot 2. It is switched off by hand, so its kind and position are still
    // there and active alone decides that it is not drawn.
    bullets.slots[2].active = 0;  // gone: not drawn
    drawBullets(*drawn.game);
    EXPECT_EQ(drawn.cellAt(10, 20), (testing::Cell{0, 0}));
    EXPECT_EQ(drawn.cellAt(15, 25), (testing::Cell{0, 0}));
    EXPECT_EQ(drawn.cellAt(10, 26), testing::kNothing);  // cells are 6 rows high
    EXPECT_EQ(drawn.cellAt(100, 5), (testing::Cell{0, 7}));
    EXPECT_EQ(drawn.cellAt(200, 200), testing::kNothing);
}

}  // namespace
}  // namespace arcwing
