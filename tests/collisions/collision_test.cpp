// Script-phase contacts: the strict box edges, what a shot, missile or blast does to the
// enemies, scoring with the hit count and the gauge, and contacts with the ship.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "player/collisions.h"
#include "shell/game_state.h"

namespace arcwing {
namespace {

// A target centred on pixel (50, 50) with half sizes 10: its box spans 40..60 both ways.
constexpr TargetBox kBox = targetBox(500, 500, 100, 100);
// The ship's hit box for a picture whose corner is at pixel (p, q): 8 by 8 pixels, much smaller
// than the picture. shipAt(100, 100) spans 115..123 by 111..119.
constexpr PixelBox shipAt(int p, int q) {
    return {p + 15, q + 11, p + 23, q + 19};
}

struct EdgeCase {
    const char* name;
    // A callable instead of coordinates, so that one table can cover overlap functions with
    // different parameters.
    std::function<bool()> overlaps;
    bool expected;
};
// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; without it
// the case would be printed as raw bytes.
void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name;
}

class BoxEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(BoxEdgeTest, TouchingIsNotOverlapping) {
    EXPECT_EQ(GetParam().overlaps(), GetParam().expected);
}

// The offsets can be read from the touching rows, where an edge meets 40 or 60. A shot at (x, y)
// spans x + 1..x + 11 and y + 2..y + 14: 29 + 11 = 40 touches, 30 + 11 = 41 overlaps. A missile
// reaches from x to x + 15 and from y to y + 6. A blast is given by its centre and half sizes, so
// 14 + 26 = 40 touches. A bullet counts as one point 3 pixels in from its corner: 112 + 3 = 115
// lies on the ship's left edge.
INSTANTIATE_TEST_SUITE_P(
    Edges, BoxEdgeTest,
    ::testing::Values(
        EdgeCase{"ShotTouchesLeft", [] { return shotOverlaps(kBox, 29, 40); }, false},
        EdgeCase{"ShotOverlapsLeft", [] { return shotOverlaps(kBox, 30, 40); }, true},
        EdgeCase{"ShotTouchesRight", [] { return shotOverlaps(kBox, 59, 40); }, false},
        EdgeCase{"ShotOverlapsRight", [] { return shotOverlaps(kBox, 58, 40); }, true},
        EdgeCase{"ShotTouchesTop", [] { return shotOverlaps(kBox, 40, 26); }, false},
        EdgeCase{"ShotOverlapsTop", [] { return shotOverlaps(kBox, 40, 27); }, true},
        EdgeCase{"ShotTouchesBottom", [] { return shotOverlaps(kBox, 40, 58); }, false},
        EdgeCase{"ShotOverlapsBottom", [] { return shotOverlaps(kBox, 40, 57); }, true},
        EdgeCase{"MissileTouchesLeft", [] { return missileOverlaps(kBox, 25, 45); }, false},
        EdgeCase{"MissileOverlapsLeft", [] { return missileOverlaps(kBox, 26, 45); }, true},
        EdgeCase{"MissileTouchesRight", [] { return missileOverlaps(kBox, 60, 45); }, false},
        EdgeCase{"MissileTouchesTop", [] { return missileOverlaps(kBox, 45, 34); }, false},
        EdgeCase{"MissileOverlapsTop", [] { return missileOverlaps(kBox, 45, 35); }, true},
        EdgeCase{"MissileTouchesBottom", [] { return missileOverlaps(kBox, 45, 60); }, false},
        EdgeCase{"BlastTouchesLeft", [] { return blastOverlaps(kBox, 14, 50, 26, 26); }, false},
        EdgeCase{"BlastOverlapsLeft", [] { return blastOverlaps(kBox, 15, 50, 26, 26); }, true},
        EdgeCase{"BlastTouchesRight", [] { return blastOverlaps(kBox, 86, 50, 26, 26); }, false},
        EdgeCase{"BlastTouchesBottom", [] { return blastOverlaps(kBox, 50, 86, 26, 26); }, false},
        EdgeCase{"ShipTouchesLeft", [] { return shipOverlaps(kBox, shipAt(17, 40)); }, false},
        EdgeCase{"ShipOverlapsLeft", [] { return shipOverlaps(kBox, shipAt(18, 40)); }, true},
        EdgeCase{"ShipTouchesRight", [] { return shipOverlaps(kBox, shipAt(45, 40)); }, false},
        EdgeCase{"ShipTouchesTop", [] { return shipOverlaps(kBox, shipAt(30, 21)); }, false},
        EdgeCase{"ShipOverlapsTop", [] { return shipOverlaps(kBox, shipAt(30, 22)); }, true},
        // Each quantity is truncated on its own: 509 and 109 tenths are 50 and 10 pixels.
        EdgeCase{"TruncatedBoxTouches",
                 [] { return shotOverlaps(targetBox(509, 509, 109, 109), 29, 40); }, false},
        // Toward zero: -15 tenths is pixel -1, so the left edge is -1 - 1 = -2.
        EdgeCase{"NegativeCentreTruncatesTowardZero",
                 [] { return shotOverlaps(targetBox(-15, 500, 10, 100), -13, 40); }, false},
        EdgeCase{"NegativeCentreOverlaps",
                 [] { return shotOverlaps(targetBox(-15, 500, 10, 100), -12, 40); }, true},
        EdgeCase{"BulletOnLeftEdge", [] { return bulletHitsShip(112, 112, shipAt(100, 100)); },
                 false},
        EdgeCase{"BulletInsideLeft", [] { return bulletHitsShip(113, 112, shipAt(100, 100)); },
                 true},
        EdgeCase{"BulletOnRightEdge", [] { return bulletHitsShip(120, 112, shipAt(100, 100)); },
                 false},
        EdgeCase{"BulletInsideRight", [] { return bulletHitsShip(119, 112, shipAt(100, 100)); },
                 true},
        EdgeCase{"BulletOnTopEdge", [] { return bulletHitsShip(115, 108, shipAt(100, 100)); },
                 false},
        EdgeCase{"BulletOnBottomEdge", [] { return bulletHitsShip(115, 116, shipAt(100, 100)); },
                 false},
        EdgeCase{"BulletInsideBottom", [] { return bulletHitsShip(115, 115, shipAt(100, 100)); },
                 true}),
    [](const ::testing::TestParamInfo<EdgeCase>& caseInfo) { return caseInfo.param.name; });

// A game in its script phase with the ship unshielded at its start point.
class ScriptCollisionTest : public ::testing::Test {
  protected:
    std::unique_ptr<GameState> game = std::make_unique<GameState>();

    // Both shield fields are cleared because the contact tests expect an unprotected ship; the
    // shielded row switches shieldOn back on itself.
    void SetUp() override {
        game->stage = 1;
        game->ship.shieldOn = 0;
        game->ship.shieldTimer = 0;
    }

    // An enemy whose hit centre is on pixel (cx, cy).
    Enemy& enemyCentredAt(int slot, int type, int cx, int cy) {
        // The hit offsets are read from the enemy after spawn, so the spawn at (0, 0) has to come
        // before the placement. Pixels are multiplied by 10 because positions are in tenths. A
        // second call for the same slot replaces its enemy.
        Enemy& enemy = game->enemies[slot];
        enemy.spawn(type, 0, 0, 0, 0, 0, MoveNone, 0, game->attachments);
        enemy.x = 10 * cx - enemy.hitOffsetX;
        enemy.y = 10 * cy - enemy.hitOffsetY;
        return enemy;
    }

    // A shot whose picture covers pixel (cx, cy).
    PlayerShot& shotOn(int slot, int cx, int cy) {
        PlayerShot& shot = game->shots[slot];
        // The shot's hit area spans x + 1..x + 11 and y + 2..y + 14, so stepping back 6 and 8
        // pixels puts the middle of that area on (cx, cy).
        shot.launch(1, 0, 0, 10 * (cx - 6), 10 * (cy - 8));
        return shot;
    }

    unsigned started(Sound sound) const {
        return game->media.soundsStarted[static_cast<std::size_t>(sound)];
    }
};

// The hit count goes up before the score is worked out. The first kill is worth 20 * 1 and the
// second 60 * 2, so the total is 140. A killed enemy shows as type 0.
TEST_F(ScriptCollisionTest, ShotKillsMultiplyByTheHitCount) {
    enemyCentredAt(0, 101, 200, 100);
    shotOn(0, 200, 100);
    scriptPhaseCollisions(*game);
    EXPECT_EQ(game->enemies[0].type, 0);
    EXPECT_EQ(game->ship.hitCount, 1);
    EXPECT_EQ(game->ship.score, 20);
    EXPECT_EQ(game->ship.hitGauge, 1 + 20);
    EXPECT_EQ(game->shots[0].active, 0);
    EXPECT_EQ(game->sparks.cursor, 1);
    EXPECT_EQ(game->explosions.cursor, 1);
    EXPECT_EQ(started(Sound::Boom1), 1u);

    enemyCentredAt(1, 105, 200, 100);
    // Lowered to what one shot removes, so that this single shot is a kill.
    game->enemies[1].hitPoints = 2;
    shotOn(1, 200, 100);
    scriptPhaseCollisions(*game);
    EXPECT_EQ(game->ship.hitCount, 2);
    EXPECT_EQ(game->ship.score, 20 + 2 * 60);
    EXPECT_EQ(game->ship.hitGauge, 40);  // 21 + 2 + 40, held at the top
}

// scoreAfter is what the second kill adds, not the total.
struct GaugeCase {
    const char* name;
    int framesBetweenKills;  // gauge steps between the two kills
    int hitCountAfter;
    int scoreAfter;
};
void PrintTo(const GaugeCase& c, std::ostream* os) {
    *os << c.name;
}

// The parameter comes in through WithParamInterface, because the fixture already derives from
// ::testing::Test and TestWithParam would bring in that base a second time.
class GaugeDecayTest : public ScriptCollisionTest,
                       public ::testing::WithParamInterface<GaugeCase> {};

TEST_P(GaugeDecayTest, HitCountLivesWhileTheGaugeDoes) {
    const GaugeCase& c = GetParam();
    // A full gauge and a count of 4 make the first kill the fifth. The gauge is held at 40, so
    // each row starts its decay from the same value.
    game->ship.hitGauge = 40;
    game->ship.hitCount = 4;
    enemyCentredAt(0, 101, 200, 100);
    shotOn(0, 200, 100);
    scriptPhaseCollisions(*game);  // the fifth kill, gauge full
    ASSERT_EQ(game->ship.hitCount, 5);
    // Taken after the fifth kill, so the final difference holds the second kill alone: 6 * 20 =
    // 120 if the count survived, 20 if it started over.
    const int score = game->ship.score;
    for (int frame = 0; frame < c.framesBetweenKills; ++frame) {
        // Runs the gauge on its own, without other frame work. The rows imply a loss of 2 a step:
        // 40 - 19 * 2 = 2 keeps the count alive, and the 20th step reaches 0.
        game->ship.gaugeStep(0);
    }
    enemyCentredAt(1, 101, 200, 100);
    shotOn(1, 200, 100);
    scriptPhaseCollisions(*game);
    EXPECT_EQ(game->ship.hitCount, c.hitCountAfter);
    EXPECT_EQ(game->ship.score - score, c.scoreAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GaugeDecayTest,
    ::testing::Values(GaugeCase{"NextFrame", 1, 6, 6 * 20},
                      // The kill frame's own gauge step plus 18 more leave 2.
                      GaugeCase{"NineteenFramesLater", 19, 6, 6 * 20},
                      // The 20th step empties the gauge and the count starts over.
                      GaugeCase{"TwentyFramesLater", 20, 1, 20}),
    [](const ::testing::TestParamInfo<GaugeCase>& caseInfo) { return caseInfo.param.name; });

// A shot is used up by its hit, yet it still counts against the other enemies it covers in the
// same pass. Stopping at the first enemy would leave the second at 80 hit points.
TEST_F(ScriptCollisionTest, ShotThroughTwoEnemiesHitsBoth) {
    Enemy& a = enemyCentredAt(3, 205, 150, 120);
    Enemy& b = enemyCentredAt(9, 205, 152, 121);
    shotOn(0, 150, 120);
    scriptPhaseCollisions(*game);
    EXPECT_EQ(a.hitPoints, 78);
    EXPECT_EQ(b.hitPoints, 78);
    EXPECT_EQ(a.flashing, 1);
    EXPECT_EQ(b.flashing, 1);
    ASSERT_EQ(game->sparks.cursor, 2);
    // Both sparks are at the same place although the enemies are a pixel or two apart, so the
    // position comes from the shot and not from the enemy.
    EXPECT_EQ(game->sparks[0].x, game->sparks[1].x);
    EXPECT_EQ(game->sparks[0].y, game->sparks[1].y);
    EXPECT_EQ(game->sparks[0].layer, 2);
    // Sparks alternate their sound with the spark cursor.
    EXPECT_EQ(started(Sound::Spark1), 1u);
    EXPECT_EQ(started(Sound::Spark2), 1u);
    EXPECT_EQ(game->ship.hitGauge, 4);
    // Hits that do not kill fill the gauge, here by 2 each, but leave the score alone.
    EXPECT_EQ(game->ship.score, 0);
}

TEST_F(ScriptCollisionTest, FortressFallsToTheFortiethShot) {
    Enemy& fortress = enemyCentredAt(0, 205, 150, 120);
    // 80 hit points at 2 a shot last 40 shots. The type is checked before each shot and again
    // after the loop, so a fall one shot early or late fails.
    for (int shot = 1; shot <= 40; ++shot) {
        SCOPED_TRACE(shot);
        EXPECT_EQ(fortress.type, 205);
        // Slots are reused in rotation, since there are more shots here than a fixed index could
        // cover; a shot that has hit is already inactive.
        shotOn(shot % kShotSlots, 150, 120);
        scriptPhaseCollisions(*game);
        // Each pass stands for one frame, so the flash mark of the last hit is taken off before
        // the next.
        clearEnemyFlashMarks(*game);
    }
    EXPECT_EQ(fortress.type, 0);
    // Five large explosions and five pieces of rubble in consecutive slots, one boom.
    EXPECT_EQ(game->explosions.cursor, 5);
    EXPECT_EQ(game->rubble.cursor, 5);
    EXPECT_EQ(started(Sound::Boom2), 1u);
    EXPECT_EQ(game->explosions[0].size, 2);
    EXPECT_EQ(game->explosions[0].layer, 2);
    // Explosion and rubble positions are offsets in tenths from the fortress's hit centre, (1500,
    // 1200).
    EXPECT_EQ(game->explosions[0].x, 1500 - 320);
    EXPECT_EQ(game->explosions[1].y, 1200 - 550);
    EXPECT_EQ(game->rubble[4].x, 1500 + 30);
    EXPECT_EQ(game->rubble[4].vx, -20);
}

// Two enemies under one missile must not start two blasts. The missile in slot 2 starts the blast
// in slot 2, while slot 0 stays idle.
TEST_F(ScriptCollisionTest, MissileOverTwoEnemiesStartsOneBlast) {
    Enemy& a = enemyCentredAt(0, 205, 150, 120);
    Enemy& b = enemyCentredAt(1, 205, 151, 121);
    game->missiles[2].launch(1, 1, 0, 0, 1450, 1170);
    scriptPhaseCollisions(*game);
    EXPECT_EQ(game->missiles[2].active, 0);
    EXPECT_EQ(started(Sound::Blast), 1u);
    // The blast starts at the missile's place and already covers both in this frame.
    EXPECT_EQ(game->blasts[2].x, 1450 - 210);
    EXPECT_EQ(game->blasts[2].y, 1170 - 210);
    // Each enemy loses 2, what one blast takes in a pass, so touching the missile costs nothing
    // extra. It also shows that blasts are handled after missiles within the same call.
    EXPECT_EQ(a.hitPoints, 78);
    EXPECT_EQ(b.hitPoints, 78);
    EXPECT_EQ(game->blasts[0].timer, 0);
}

// A blast takes 2 hit points a pass, so an enemy with 4 falls on the second. The score is the
// plain 30, with no factor from the hit count of 3, and neither the count nor the gauge moves.
// Unlike shots, blasts leave no sparks.
TEST_F(ScriptCollisionTest, BlastKillScoresPlainly) {
    game->ship.hitCount = 3;
    game->ship.hitGauge = 10;
    enemyCentredAt(0, 201, 150, 120);  // 4 hit points
    game->blasts[1].start(1500 - 320, 1200 - 320);
    scriptPhaseCollisions(*game);
    EXPECT_EQ(game->enemies[0].hitPoints, 2);
    // The blast outlives its hit, where a shot would be spent, so the second pass can use it again
    // without a new start.
    EXPECT_EQ(game->blasts[1].timer, 39);
    clearEnemyFlashMarks(*game);
    scriptPhaseCollisions(*game);
    EXPECT_EQ(game->enemies[0].type, 0);
    EXPECT_EQ(game->ship.score, 30);
    EXPECT_EQ(game->ship.hitCount, 3);
    EXPECT_EQ(game->ship.hitGauge, 10);
    EXPECT_EQ(game->sparks.cursor, 0);
    EXPECT_EQ(game->rubble.cursor, 1);
    EXPECT_EQ(started(Sound::Boom1), 1u);
}

struct ContactCase {
    const char* name;
    int type;
    bool shielded;
    bool destroysShip;
};
void PrintTo(const ContactCase& c, std::ostream* os) {
    *os << c.name;
}

class ShipContactTest : public ScriptCollisionTest,
                        public ::testing::WithParamInterface<ContactCase> {};

TEST_P(ShipContactTest, OnlyAirborneEnemiesRamTheShip) {
    const ContactCase& c = GetParam();
    game->ship.shieldOn = c.shielded ? 1 : 0;
    // The box is read from the ship and the enemy centred 4 pixels inside it, the middle of an
    // 8-pixel box. The overlap is then certain, and the outcome depends on the enemy's type and
    // the shield alone.
    const PixelBox ship = shipHitBox(game->ship);
    Enemy& enemy = enemyCentredAt(0, c.type, ship.left + 4, ship.top + 4);
    const int hitPoints = enemy.hitPoints;
    scriptPhaseCollisions(*game);
    EXPECT_EQ(game->playerDown == 1, c.destroysShip);
    EXPECT_EQ(enemy.hitPoints, hitPoints);  // ramming does not harm the enemy
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShipContactTest,
    ::testing::Values(ContactCase{"AirborneFighter", 101, false, true},
                      ContactCase{"AirborneGunship", 107, false, true},
                      ContactCase{"ShieldedShip", 101, true, false},
                      ContactCase{"GroundTankPassesBeneath", 202, false, false}),
    [](const ::testing::TestParamInfo<ContactCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(ScriptCollisionTest, BulletOnTheShipDestroysIt) {
    const PixelBox ship = shipHitBox(game->ship);
    // The bullet's tested point is 3 pixels in from its corner, so left - 3 and top - 3 put it
    // exactly on the box's corner, which is a touch and not a hit.
    game->bullets.fire(0, 0, 0, 10 * (ship.left - 3), 10 * (ship.top - 3));  // on the corner
    bulletsAgainstShip(*game);
    EXPECT_EQ(game->playerDown, 0);
    // One pixel further in on both axes is a hit. The first bullet is still flying on the corner
    // during this second pass and still misses.
    game->bullets.fire(0, 0, 0, 10 * (ship.left - 2), 10 * (ship.top - 2));
    bulletsAgainstShip(*game);
    EXPECT_EQ(game->playerDown, 1);
}

TEST_F(ScriptCollisionTest, DownedShipTakesNoContacts) {
    game->playerDown = 1;
    const PixelBox ship = shipHitBox(game->ship);
    enemyCentredAt(0, 101, ship.left + 4, ship.top + 4);
    game->bullets.fire(0, 0, 0, 10 * (ship.left + 1), 10 * (ship.top + 1));
    // playerDown is already 1 and could not show a second hit, so the lives are compared instead,
    // after both the ramming and the bullet check have run.
    const int lives = game->ship.lives;
    scriptPhaseCollisions(*game);
    bulletsAgainstShip(*game);
    EXPECT_EQ(game->ship.lives, lives);
}

}  // namespace
}  // namespace arcwing
