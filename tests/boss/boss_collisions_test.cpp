// The boss phase's contact tests: order, damage, scoring and contact with the ship.
#include <gtest/gtest.h>

#include <string>

#include "boss_fixture.h"
#include "player/collisions.h"

namespace arcwing {
namespace {

using testing::gameWithBossAtRest;

// The stage-1 boss rests at (1810, 650): its body box in pixels is x 203..269, y 96..144, and
// the gun in slot 0 has its box at x 207..225, y 67..97, just below the pod in slot 4.
constexpr int kGunAndBodyP = 210, kGunAndBodyQ = 90;  // a shot here touches both
// The gun's box starts at x 207, yet a shot at 205 hits it because the shot has a width of its
// own. From y 70 it does not reach down to the body, which starts at y 96.
constexpr int kGunOnlyP = 205, kGunOnlyQ = 70;
constexpr int kBodyOnlyP = 240, kBodyOnlyQ = 120;

// Takes pixels and launches in tenths. In a fresh game the first shot fills slot 0 and the next
// slot 1, which the tests rely on when they read game.shots.
void shootAt(GameState& game, int p, int q) {
    game.shots.take().launch(1, 200, 0, 10 * p, 10 * q);
}

// Empties the slots directly, not through a hit, so the boss does not go over to its final pattern
// and its score value stays at 800.
void clearParts(GameState& game) {
    for (BossPart& part : game.parts) {
        part.clear();
    }
}

unsigned soundCount(const GameState& game, Sound sound) {
    return game.media.soundsStarted[static_cast<int>(sound)];
}

// A hit costs 2, so one shot destroys a gun and a body with 2 left each and leaves two sparks. The
// explosion slots show the order: slot 0 holds the gun's burst, so the gun was dealt with before
// the body.
TEST(BossCollisions, ShotHitsThePartBeforeTheBodyAndBoth) {
    auto game = gameWithBossAtRest(1);
    game->parts[0].hitPoints = 2;
    game->boss.life = 2;
    game->ship.hitCount = 1;
    shootAt(*game, kGunAndBodyP, kGunAndBodyQ);
    // Read before the hit, because a destroyed part's position is cleared.
    const int gunCentreX = game->parts[0].hitCentreX();
    bossPhaseCollisions(*game);
    EXPECT_EQ(game->parts[0].type, 0);
    EXPECT_EQ(game->boss.life, 0);
    EXPECT_EQ(game->bossDefeated, 1);
    EXPECT_EQ(game->sparks.cursor, 2);
    // The part's burst takes the first explosion slots.
    EXPECT_EQ(game->explosions[0].x, toPixels(gunCentreX) * 10 - 320);
    EXPECT_EQ(game->shots[0].active, 0);
}

// The gun goes from 175 to 173 and its gauge gain of 2 reaches the ship. The spark uses slot 3,
// where the cursor stood, and the body below keeps its full life.
TEST(BossCollisions, ShotHitAppliesFlashDamageGaugeAndSpark) {
    auto game = gameWithBossAtRest(1);
    shootAt(*game, kGunOnlyP, kGunOnlyQ);
    game->sparks.cursor = 3;
    bossPhaseCollisions(*game);
    const BossPart& gun = game->parts[0];
    EXPECT_EQ(gun.hitPoints, 173);
    EXPECT_EQ(gun.flashing, 1);
    EXPECT_EQ(game->ship.hitGauge, 2);
    EXPECT_EQ(game->ship.hitTick, 1);
    EXPECT_EQ(game->sparks[3].x, 10 * kGunOnlyP);
    EXPECT_EQ(game->sparks[3].y, 10 * kGunOnlyQ + 20);
    EXPECT_EQ(game->sparks[3].layer, 1);
    EXPECT_EQ(soundCount(*game, Sound::Spark2), 1u);  // odd spark cursor
    EXPECT_EQ(game->boss.life, 1500);
}

// The cooldown holds back only the flash; the damage still counts.
TEST(BossCollisions, NoNewFlashWhileTheLastIsShowing) {
    auto game = gameWithBossAtRest(1);
    game->parts[0].flashCooldown = 1;
    shootAt(*game, kGunOnlyP, kGunOnlyQ);
    bossPhaseCollisions(*game);
    EXPECT_EQ(game->parts[0].flashing, 0);
    EXPECT_EQ(game->parts[0].hitPoints, 173);
}

// The missile in slot 2 gives its blast the same slot number. Touching two targets starts the
// blast, and its sound, just once. The timer begins at 40 and has already gone down by one.
TEST(BossCollisions, MissileTouchingPartAndBodyStartsOneBlast) {
    auto game = gameWithBossAtRest(1);
    const int p = 210, q = 92;
    game->missiles[2].launch(1, 1, 100, 0, 10 * p, 10 * q);
    bossPhaseCollisions(*game);
    EXPECT_EQ(game->missiles[2].active, 0);
    EXPECT_EQ(game->blasts[2].x, 10 * p - 210);
    EXPECT_EQ(game->blasts[2].y, 10 * q - 210);
    EXPECT_EQ(game->blasts[2].timer, 39);  // tested once already, in the same step
    EXPECT_EQ(game->blasts[0].timer, 0);
    EXPECT_EQ(soundCount(*game, Sound::Blast), 1u);
    // The new blast already bit both.
    EXPECT_EQ(game->parts[0].hitPoints, 173);
    EXPECT_EQ(game->boss.life, 1498);
}

// Pixel (50, 120) is at the body's height but far left of its edge at x 203.
TEST(BossCollisions, MissileMissingEverythingFliesOn) {
    auto game = gameWithBossAtRest(1);
    game->missiles[0].launch(1, 1, 100, 0, 500, 1200);
    bossPhaseCollisions(*game);
    EXPECT_EQ(game->missiles[0].active, 1);
    EXPECT_EQ(game->blasts[0].timer, 0);
}

enum class Target { Part, Body };
enum class Weapon { Shot, Blast };

struct ScoreCase {
    std::string name;
    Target target;
    Weapon weapon;
    int hitCount;
    int expectedScore;
};

class BossScoring : public ::testing::TestWithParam<ScoreCase> {};

// A kill by shot scores the target's value times hitCount, so a count of 3 turns a gun's 200 into
// 600 and a count of 0 gives nothing. A blast scores the plain value. Neither kill changes
// hitCount.
TEST_P(BossScoring, ShotKillsAreMultipliedBlastKillsAreNot) {
    const ScoreCase& c = GetParam();
    auto game = gameWithBossAtRest(1);
    game->ship.hitCount = c.hitCount;
    int p = kGunOnlyP, q = kGunOnlyQ;
    if (c.target == Target::Part) {
        game->parts[0].hitPoints = 2;
    } else {
        clearParts(*game);
        game->boss.life = 2;
        p = kBodyOnlyP;
        q = kBodyOnlyQ;
    }
    if (c.weapon == Weapon::Shot) {
        shootAt(*game, p, q);
    } else {
        // A blast centred on the shot's point.
        game->blasts[1].start(10 * p - 320, 10 * q - 320);
    }
    bossPhaseCollisions(*game);
    EXPECT_EQ(game->ship.score, c.expectedScore);
    EXPECT_EQ(game->ship.hitCount, c.hitCount);
    if (c.target == Target::Body) {
        EXPECT_EQ(game->bossDefeated, 1);
    } else {
        EXPECT_EQ(game->parts[0].type, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kills, BossScoring,
    ::testing::Values(ScoreCase{"PartByShot", Target::Part, Weapon::Shot, 3, 3 * 200},
                      ScoreCase{"PartByShotWithNoHitCount", Target::Part, Weapon::Shot, 0, 0},
                      ScoreCase{"PartByBlast", Target::Part, Weapon::Blast, 3, 200},
                      ScoreCase{"BodyByShot", Target::Body, Weapon::Shot, 3, 3 * 800},
                      ScoreCase{"BodyByShotWithNoHitCount", Target::Body, Weapon::Shot, 0, 0},
                      ScoreCase{"BodyByBlast", Target::Body, Weapon::Blast, 3, 800}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

// The switch comes only when no slot holds a part any more. Slot 1 gets its gun back at the usual
// offset (190, 760), so the first kill leaves the boss in pattern 1 and the second takes it to
// pattern 2.
TEST(BossCollisions, LastPartSwitchesToTheFinalPatternAnotherDoesNot) {
    auto game = gameWithBossAtRest(1);
    for (int slot = 1; slot < kBossPartSlots; ++slot) {
        game->parts[static_cast<std::size_t>(slot)].clear();
    }
    game->parts[1].setUp(101, game->boss.x, game->boss.y, 190, 760, 1, 1);
    game->parts[0].hitPoints = 2;
    game->boss.patternTick = 30;
    game->boss.sideTick = 30;
    shootAt(*game, kGunOnlyP, kGunOnlyQ);
    bossPhaseCollisions(*game);
    EXPECT_EQ(game->boss.pattern, 1);  // slot 1 still holds a gun

    game->parts[1].hitPoints = 2;
    const BossPart& gun = game->parts[1];
    shootAt(*game, toPixels(gun.hitCentreX()) - 5, toPixels(gun.hitCentreY()) - 8);
    bossPhaseCollisions(*game);
    EXPECT_EQ(game->parts[1].type, 0);
    EXPECT_EQ(game->boss.pattern, 2);
    EXPECT_EQ(game->boss.patternTick, 0);
    EXPECT_EQ(game->boss.sideTick, 0);
    EXPECT_EQ(game->boss.scoreValue, 1600);
    EXPECT_EQ(game->boss.gaugeGain, 40);

    // The same frame's update already runs pattern 2: its first spread is two frames later.
    game->bullets.cursor = 0;
    game->boss.attack(1000, 1000, game->bullets);
    game->boss.attack(1000, 1000, game->bullets);
    EXPECT_EQ(game->bullets.cursor, 0);
    // Counted from patternTick 0, the third attack call is the first to fire, with six bullets.
    game->boss.attack(1000, 1000, game->bullets);
    EXPECT_EQ(game->bullets.cursor, 6);
}

struct BodyDestructionCase {
    std::string name;
    int stage;
    int rubble;
};

class BossBodyDestruction : public ::testing::TestWithParam<BodyDestructionCase> {};

// The body's death clears the fight in one call: live parts explode without scoring, the bullets
// vanish and, in stage 2, nine pieces of rubble are left.
TEST_P(BossBodyDestruction, TakesTheLivePartsAndTheBulletsWithIt) {
    const BodyDestructionCase& c = GetParam();
    auto game = gameWithBossAtRest(c.stage);
    game->parts[1].clear();  // one part already gone
    int liveParts = 0;
    for (const BossPart& part : game->parts) {
        liveParts += part.hitPoints > 0 ? 1 : 0;
    }
    game->bullets.fire(0, 0, 0, 100, 100);
    game->boss.life = 2;
    game->ship.hitCount = 1;
    // A copy, since destruction clears the position from which the expected explosion places are
    // worked out.
    const Boss before = game->boss;
    game->blasts[0].start(before.hitCentreX() - 320, before.hitCentreY() - 320);
    // The blast would reach parts too; give them enough life to survive it.
    for (BossPart& part : game->parts) {
        if (part.hitPoints > 0) {
            part.hitPoints = 100;
        }
    }
    bossPhaseCollisions(*game);
    EXPECT_EQ(game->bossDefeated, 1);
    EXPECT_EQ(game->ship.score, 800);  // the parts score nothing
    // Five explosions for the body and three for each live part. Stage 1 has 8 - 1 = 7 live parts
    // and ends at 26, stage 2 has 3 and ends at 14, so the ring of 35 does not wrap.
    EXPECT_EQ(game->explosions.cursor, 5 + 3 * liveParts);
    EXPECT_EQ(soundCount(*game, Sound::Boom2), 1u + static_cast<unsigned>(liveParts));
    EXPECT_EQ(game->rubble.cursor, c.rubble);
    for (const BossPart& part : game->parts) {
        EXPECT_EQ(part.type, 0);
    }
    for (const EnemyBullet& b : game->bullets.slots) {
        EXPECT_EQ(b.active, 0);
    }
    EXPECT_EQ(game->bullets.cursor, 1);
    const int cx = toPixels(before.hitCentreX()) * 10;
    const int cy = toPixels(before.hitCentreY()) * 10;
    EXPECT_EQ(game->explosions[0].x, cx - 320);
    EXPECT_EQ(game->explosions[1].y, cy - 650);
    if (c.rubble > 0) {
        EXPECT_EQ(game->rubble[0].x, cx - 170);
        EXPECT_EQ(game->rubble[0].vx, -20);
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, BossBodyDestruction,
                         ::testing::Values(BodyDestructionCase{"Stage1NoRubble", 1, 0},
                                           BodyDestructionCase{"Stage2LeavesRubble", 2, 9}),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

// The first shot takes the last 2 life. The second, at the same point, finds nothing to hit and
// stays active without a spark.
TEST(BossCollisions, DestroyedBodyIsNoLongerTested) {
    auto game = gameWithBossAtRest(1);
    clearParts(*game);
    game->boss.life = 2;
    shootAt(*game, kBodyOnlyP, kBodyOnlyQ);
    shootAt(*game, kBodyOnlyP, kBodyOnlyQ);
    bossPhaseCollisions(*game);
    EXPECT_EQ(game->ship.score, 0);  // hitCount 0
    EXPECT_EQ(game->shots[1].active, 1);
    EXPECT_EQ(game->sparks.cursor, 1);
}

struct ContactCase {
    std::string name;
    int stage;
    int shipX, shipY;  // tenths
    int shieldOn;
    int expectedDown;
};

class BossContact : public ::testing::TestWithParam<ContactCase> {};

// Contact depends on the layer as well as the boxes. The stage-2 ship at pixel (220, 120) is
// inside the body's box, x 181 to 277 and y 87 to 171, but that body is on the ground. In stage 1
// touching the body or a gun brings the ship down, and shieldOn prevents it for the body.
TEST_P(BossContact, OnlyTheAirborneBossAndPartsKill) {
    const ContactCase& c = GetParam();
    auto game = gameWithBossAtRest(c.stage);
    game->ship.x = c.shipX;
    game->ship.y = c.shipY;
    game->ship.shieldOn = static_cast<std::uint8_t>(c.shieldOn);
    bossPhaseCollisions(*game);
    EXPECT_EQ(game->playerDown, c.expectedDown);
}

INSTANTIATE_TEST_SUITE_P(Ship, BossContact,
                         ::testing::Values(ContactCase{"Stage1Body", 1, 2200, 1000, 0, 1},
                                           ContactCase{"Stage1BodyShielded", 1, 2200, 1000, 1, 0},
                                           ContactCase{"Stage1Gun", 1, 2000, 700, 0, 1},
                                           ContactCase{"Stage1Clear", 1, 400, 1200, 0, 0},
                                           ContactCase{"Stage2BodyOnTheGround", 2, 2200, 1200, 0,
                                                       0}),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

}  // namespace
}  // namespace arcwing
