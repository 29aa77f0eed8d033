// Enemy records and attachments: spawning from the type table, attachments placed and freed,
// damage, the flash every second frame, and the attachment animation.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "enemy/enemy_types.h"
#include "player/collisions.h"
#include "shell/game_state.h"

namespace arcwing {
namespace {

// Checks enemy slots together with the shared attachment pool they draw on. A spawn fills the
// enemy from its type row and claims attachment slots at the pool's cursor; moving carries those
// attachments along, and destruction clears them. Type 0 marks a free slot for enemies and
// attachments alike. The flash tests follow the frame order of drawing, collisions and clearing
// the marks, since the result depends on it.
class EnemyTest : public ::testing::Test {
  protected:
    std::unique_ptr<GameState> game = std::make_unique<GameState>();

    // The enemy starts at rest and shows cell 1. Attachments come from the game's own pool, so
    // cursor checks see what the spawn claimed.
    Enemy& spawnAt(int slot, int type, int x, int y, int move = MoveNone, int attack = 0) {
        Enemy& enemy = game->enemies[slot];
        enemy.spawn(type, x, y, 0, 0, 1, move, attack, game->attachments);
        return enemy;
    }
};

TEST_F(EnemyTest, SpawnCopiesTheTypeRowAndResetsTimers) {
    Enemy& enemy = game->enemies[5];
    // Leftovers from an earlier occupant of the slot, so the zero checks below prove a reset.
    enemy.attackTick = 17;
    enemy.flashCooldown = 1;
    enemy.spawn(205, 3200, 1400, -20, 0, 0, MoveStraight, 7, game->attachments);
    EXPECT_EQ(enemy.layer, 2);
    EXPECT_EQ(enemy.scoreValue, 200);
    EXPECT_EQ(enemy.hitPoints, 80);
    EXPECT_EQ(enemy.hitCentreX(), 3200 + 260);
    EXPECT_EQ(enemy.hitCentreY(), 1400 + 400);
    EXPECT_EQ(enemy.cellHeight, 80);
    EXPECT_EQ(enemy.attackTick, 0);
    EXPECT_EQ(enemy.flashCooldown, 0);
    // This type carries nothing, so no attachment slot is claimed and the cursor stays put.
    EXPECT_EQ(enemy.attachments[0], kNoAttachment);
    EXPECT_EQ(game->attachments.cursor, 0);

    // Type 0 empties the table columns; an unknown code leaves them as they were.
    enemy.spawn(0, 0, 0, 0, 0, 0, 0, 0, game->attachments);
    EXPECT_EQ(enemy.hitPoints, 0);
    EXPECT_EQ(enemy.layer, 0);
    // The 2 hit points belong to type 101. Respawning as 103 still writes the type and position
    // from the call, but the values taken from the table survive.
    Enemy& other = spawnAt(6, 101, 100, 100);
    other.spawn(103, 5, 6, 0, 0, 0, 0, 0, game->attachments);
    EXPECT_EQ(other.type, 103);
    EXPECT_EQ(other.hitPoints, 2);
    EXPECT_EQ(other.x, 5);
}

TEST_F(EnemyTest, AttachmentsArePlacedFromTheCursorAndFollow) {
    // Slot 39 is the last one: the fighter's flame takes it, the cursor wraps, and the gunship
    // then gets slots 0 and 1.
    game->attachments.cursor = 39;
    Enemy& fighter = spawnAt(0, 102, 3200, 2000, MoveHoming, 1);
    ASSERT_EQ(fighter.attachments[0], 39);
    EXPECT_EQ(fighter.attachments[1], kNoAttachment);
    // A reference into the pool, so the checks after the move read the updated position.
    const Attachment& flame = game->attachments[39];
    EXPECT_EQ(flame.type, 1);
    // The attachment sits at the enemy's corner plus its own offset, here (90, -20).
    EXPECT_EQ(flame.x, 3290);
    EXPECT_EQ(flame.y, 1980);
    EXPECT_EQ(flame.cellHeight, 40);

    Enemy& gunship = spawnAt(1, 107, 3200, 200);
    EXPECT_EQ(gunship.attachments[0], 0);
    EXPECT_EQ(gunship.attachments[1], 1);
    EXPECT_EQ(game->attachments[1].y, 200 + 470);
    EXPECT_EQ(game->attachments.cursor, 2);

    // The fighter homes on the ship and its flame goes along in the same frame.
    fighter.move(400, 500, game->attachments);
    // Makes sure the fighter really moved; otherwise a flame left behind would still pass the two
    // checks below.
    EXPECT_NE(fighter.x, 3200);
    EXPECT_EQ(flame.x, fighter.x + 90);
    EXPECT_EQ(flame.y, fighter.y - 20);
}

struct DamageCase {
    const char* name;
    int type;
    int hitPoints;  // before the hit
    int amount;
    bool destroyed;
    std::vector<int> attachmentSlotsFreed;
};
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class EnemyDamageTest : public EnemyTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(EnemyDamageTest, DestroysAtZeroAndFreesAttachments) {
    const DamageCase& c = GetParam();
    // Occupy every attachment slot so a wrong clear shows.
    for (Attachment& attachment : game->attachments) {
        // The values do not matter, only that the type is not 0. The spawn below then overwrites
        // the slots it claims, starting at 10.
        attachment.place(2, 0, 0, 0, 0, 0);
    }
    game->attachments.cursor = 10;
    Enemy& enemy = spawnAt(3, c.type, 1000, 1000);
    // Replaces the value from the type table so the case sets how close the enemy is to
    // destruction.
    enemy.hitPoints = c.hitPoints;
    enemy.damage(c.amount, game->attachments);
    EXPECT_EQ(enemy.type == 0, c.destroyed);
    for (int slot = 0; slot < kAttachmentSlots; ++slot) {
        bool freed = false;
        for (int s : c.attachmentSlotsFreed) {
            freed = freed || s == slot;
        }
        // Checks the whole pool in both directions: listed slots must be free and unlisted ones
        // must still be occupied.
        EXPECT_EQ(game->attachments[slot].type == 0, freed) << "slot " << slot;
    }
    // Freed slots are not handed back: the cursor only ever moves on.
    const int placed = c.type == 107 ? 2 : (c.type == 102 ? 1 : 0);
    EXPECT_EQ(game->attachments.cursor, 10 + placed);
}

// Hit points of 0 or less destroy: 2 - 2 = 0 and 1 - 2 = -1 both do, while 3 - 2 = 1 survives.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnemyDamageTest,
    ::testing::Values(DamageCase{"ExactlyZeroDestroys", 201, 2, 2, true, {}},
                      DamageCase{"OneLeftSurvives", 201, 3, 2, false, {}},
                      DamageCase{"BelowZeroDestroys", 101, 1, 2, true, {}},
                      DamageCase{"FighterFreesItsFlame", 102, 2, 2, true, {10}},
                      DamageCase{"GunshipFreesBoth", 107, 2, 2, true, {10, 11}},
                      DamageCase{"SurvivorKeepsItsAttachments", 107, 52, 2, false, {}}),
    [](const ::testing::TestParamInfo<DamageCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(EnemyTest, FortressTakesFortyShots) {
    Enemy& fortress = spawnAt(0, 205, 1000, 1000);
    // Type 205 starts with 80 hit points, so 39 shots of 2 take 78 and leave 2 for the fortieth.
    for (int shot = 1; shot < 40; ++shot) {
        fortress.damage(2, game->attachments);
    }
    EXPECT_EQ(fortress.hitPoints, 2);
    fortress.damage(2, game->attachments);
    EXPECT_EQ(fortress.type, 0);
}

TEST_F(EnemyTest, HitEveryFrameFlashesEverySecondFrame) {
    // A fortress under a stream of shots: one new shot on it every frame.
    Enemy& fortress = spawnAt(0, 205, 1500, 1000);
    // Puts the shot's corner 6 pixels left of and 8 above the hit centre; the launch below
    // multiplies by 10 to get back to game units.
    const int p = toPixels(fortress.hitCentreX()) - 6;
    const int q = toPixels(fortress.hitCentreY()) - 8;
    std::vector<int> flashedFrames;
    for (int frame = 0; frame < 8; ++frame) {
        // Has to be read before the draw, which turns the flash into a cooldown. A hit during the
        // cooldown does damage but sets no new flash, and the mark is cleared at the end of the
        // frame. So the hit on frame 0 flashes on frame 1, the hit on frame 1 sets nothing, and
        // the hit on frame 2 flashes on frame 3.
        if (fortress.flashing != 0) {
            flashedFrames.push_back(frame);
        }
        drawEnemies(*game, kLayerGround);
        const int before = fortress.hitPoints;
        game->shots[frame].launch(1, 0, 0, p * 10, q * 10);
        scriptPhaseCollisions(*game);
        // Exactly 2 is lost even on frames that set no flash, and shots from earlier frames must
        // not hit again.
        EXPECT_EQ(fortress.hitPoints, before - 2) << "frame " << frame;
        clearEnemyFlashMarks(*game);
    }
    EXPECT_EQ(flashedFrames, (std::vector<int>{1, 3, 5, 7}));
}

TEST_F(EnemyTest, DrawPassesTakeOnlyTheirLayer) {
    Enemy& fighter = spawnAt(0, 101, 100, 100);
    Enemy& tank = spawnAt(1, 202, 100, 100);
    fighter.flashing = 1;
    tank.flashing = 1;
    drawEnemies(*game, kLayerGround);
    EXPECT_EQ(fighter.flashing, 1);
    EXPECT_EQ(tank.flashing, 0);
    EXPECT_EQ(tank.flashCooldown, 1);
    drawEnemies(*game, kLayerAirborne);
    EXPECT_EQ(fighter.flashing, 0);
    EXPECT_EQ(fighter.flashCooldown, 1);
    // Clears the cooldown on both layers, unlike a draw pass, which handles one.
    clearEnemyFlashMarks(*game);
    EXPECT_EQ(fighter.flashCooldown, 0);
    EXPECT_EQ(tank.flashCooldown, 0);
}

TEST(Attachment, DrawnCellsAlternateWithTheBaseCell) {
    auto game = std::make_unique<GameState>();
    game->attachments[0].place(1, 0, 0, 90, -20, 0);
    game->attachments[1].place(2, 0, 0, 50, -100, 0);
    game->attachments[2].place(3, 0, 0, 0, 0, 0);  // the boss draws its own
    std::vector<int> cells;
    for (int frame = 0; frame < 7; ++frame) {
        drawAttachments(*game);
        const int step = game->attachments[0].animStep;
        // The cell is worked out from the step, not read from a screen. Odd steps show (step + 1)
        // / 2, so step 3 gives cell 2, and even steps show the base cell 0. After step 5 the count
        // returns to 0.
        cells.push_back(step % 2 == 0 ? 0 : (step + 1) / 2);
    }
    EXPECT_EQ(cells, (std::vector<int>{1, 0, 2, 0, 3, 0, 1}));
    EXPECT_EQ(game->attachments[1].animStep, 1);
    EXPECT_EQ(game->attachments[2].animStep, 0);

    // The boss's satellites step 1, 2, 3, 0 when asked; a free slot does not step.
    EXPECT_EQ(game->attachments[2].nextFrame(), 1);
    for (int i = 0; i < 3; ++i) {
        game->attachments[2].nextFrame();
    }
    EXPECT_EQ(game->attachments[2].animStep, 0);
    Attachment free;
    // A default attachment has type 0, so nextFrame must hand back the 4 unchanged.
    free.animStep = 4;
    EXPECT_EQ(free.nextFrame(), 4);
}

}  // namespace
}  // namespace arcwing
