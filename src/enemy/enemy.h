// Ordinary enemies, airborne and on the ground: the record, spawning, damage, the hit flash,
// movement, attacks and drawing. What each type is lives in enemy_types.h.
#pragma once

#include <array>
#include <cstdint>

#include "enemy/attachment.h"

namespace arcwing {

struct GameState;
struct BulletPool;

inline constexpr int kEnemySlots = 75;

enum MoveKind : std::int32_t {
    MoveNone = 0,
    MoveStraight = 1,
    MoveLunge = 2,
    MoveHoming = 3,
    MoveDropRise = 4,
    MoveRiseDrop = 5,
    MoveRiseVeer = 6,
    MoveDropVeer = 7,
};

struct Enemy {
    std::int32_t type = 0;  // type code; 0 = free slot
    std::int32_t layer = 0; // 1 airborne, 2 ground
    std::int32_t scoreValue = 0;
    std::int32_t gaugeGain = 0;      // per shot hit
    std::int32_t killGaugeGain = 0;  // per shot kill
    std::int32_t hitPoints = 0;
    std::int32_t x = 0, y = 0;    // top-left, tenths of a pixel
    std::int32_t vx = 0, vy = 0;  // tenths of a pixel per frame
    std::int32_t halfWidth = 0, halfHeight = 0;  // hit box half extents
    std::int32_t hitOffsetX = 0, hitOffsetY = 0; // hit box centre from (x, y)
    std::int32_t cellHeight = 0;                 // pixels
    std::int32_t frame = 0;                      // picture cell
    std::int32_t moveKind = 0;
    std::int32_t moveTick = 0;        // frames moved since the spawn
    std::int32_t aimX = 0, aimY = 0;  // a target remembered by some attacks
    std::int32_t attackKind = 0;
    std::int32_t attackTick = 0, sideTick = 0;  // the two attack timers, frames
    std::uint8_t flashing = 0;       // draw the flash picture at the next draw
    std::uint8_t flashCooldown = 0;  // the flash picture was drawn this frame
    // Attachment slots this enemy carries (types 102, 106 and 107), or kNoAttachment.
    std::array<std::int32_t, 2> attachments{kNoAttachment, kNoAttachment};

    int hitCentreX() const { return x + hitOffsetX; }
    int hitCentreY() const { return y + hitOffsetY; }

    // Fills this slot with a new enemy; types that carry attachments take theirs from the
    // attachment ring at its cursor. A type code no enemy has keeps the old type columns.
    void spawn(int enemyType, int posX, int posY, int velX, int velY, int cell, int move,
               int attackPattern, AttachmentPool& pool);
    // Takes hit points; at 0 or below the enemy and its attachments are gone.
    void damage(int amount, AttachmentPool& pool);
    void clear() { *this = Enemy{}; }
    void releaseAttachments(AttachmentPool& pool);

    // One frame of the movement pattern toward the ship's top-left; leaving the field ends it.
    void move(int targetX, int targetY, AttachmentPool& pool);
    // Types that bank pick their cell from where the ship is.
    void tilt(int targetX, int targetY);
    // One frame of the attack pattern at the ship's centre.
    void attack(int targetX, int targetY, BulletPool& bullets);
};

using EnemyPool = Ring<Enemy, kEnemySlots>;

// Script phase drawing: layer 2 in the ground pass, layer 1 in the airborne pass.
void drawEnemies(GameState& game, int layer);

// Update step of the script phase: every enemy moves (and tilts), the stage script spawns,
// then every slot attacks.
void moveEnemies(GameState& game);
void runStageScript(GameState& game);
void enemiesAttack(GameState& game);

// End of a script-phase frame: the one-frame flash marks are cleared.
void clearEnemyFlashMarks(GameState& game);

}  // namespace arcwing
