// The two bosses: the body with its movement, life and attack patterns, its destructible
// parts, and the end-of-stage sequence after its destruction.
#pragma once

#include <array>
#include <cstdint>

#include "bullet/bullet_pool.h"
#include "enemy/attachment.h"
#include "shell/pool.h"

namespace arcwing {

struct GameState;

inline constexpr int kBossPartSlots = 12;
inline constexpr int kSatellites = 4;

using AttachmentRing = Ring<Attachment, kAttachmentSlots>;

// When each stage's boss arrives (frames of the stage's script phase) and where it starts,
// beyond the right edge of the screen.
inline constexpr int kStage1BossTick = 1300;
inline constexpr int kStage2BossTick = 1500;
inline constexpr int kStage1BossStartX = 3300, kStage1BossStartY = 650;
inline constexpr int kStage2BossStartX = 3450, kStage2BossStartY = 650;

// The end-of-stage sequence lasts this many frames after the body is destroyed.
inline constexpr int kStageEndFrames = 75;

// stageImages slots the stage load fills for the boss phase.
inline constexpr int kSlotSatellite = 16;
inline constexpr int kSlotBossBody = 31;
inline constexpr int kSlotGunOrTurret = 32;  // parts 101 (stage 1) and 201 (stage 2)
inline constexpr int kSlotPod = 33;          // parts 102
inline constexpr int kSlotBossBodyFlash = 36;
inline constexpr int kSlotGunOrTurretFlash = 37;
inline constexpr int kSlotPodFlash = 38;

struct Boss {
    std::int32_t kind = 0;   // 0 none, 1 stage-1 boss, 2 stage-2 boss
    std::int32_t layer = 0;  // 1 airborne (deadly to touch), 2 ground
    std::int32_t scoreValue = 0;
    std::int32_t gaugeGain = 0;
    std::int32_t maxLife = 0;
    std::int32_t life = 0;
    std::int32_t x = 0, y = 0;  // top-left of the body picture, tenths of a pixel
    std::int32_t halfWidth = 0, halfHeight = 0;
    std::int32_t hitOffsetX = 0, hitOffsetY = 0;
    std::int32_t movePhase = 0;  // 1 stage-1 entry, 3 stage-2 entry, 2 figure-eight, 0 none
    std::int32_t moveTick = 0;
    std::int32_t aimX = 0, aimY = 0;  // where the ship was when pattern 3 took aim
    std::int32_t pattern = 0;  // attack pattern 1..6
    std::int32_t patternTick = 0;
    std::int32_t sideTick = 0;
    std::uint8_t flashing = 0;
    std::uint8_t flashCooldown = 0;
    std::array<std::int32_t, kSatellites> satellites{kNoAttachment, kNoAttachment, kNoAttachment,
                                                     kNoAttachment};

    int hitCentreX() const { return x + hitOffsetX; }
    int hitCentreY() const { return y + hitOffsetY; }

    void clear() { *this = Boss{}; }
    // Kind 1: the stage-1 boss at (posX, posY).
    void setUp(int bossKind, int posX, int posY);
    // Kind 2: the stage-2 boss, and its four satellites placed through the attachment ring.
    void setUpWithSatellites(int bossKind, int posX, int posY, AttachmentRing& attachments);
    // One frame of the entry or the figure-eight; the satellites are dragged along.
    void move(AttachmentRing& attachments);
    // One frame of the attack timers, aiming at (targetX, targetY).
    void attack(int targetX, int targetY, BulletPool& bullets);
    // Takes life; at zero the body is gone (satellites freed, position and timers zeroed),
    // while maxLife stays so the life gauge reads empty.
    void damage(int amount, AttachmentRing& attachments);
    // Every part is gone: the harder final pattern, and more points for the body.
    void enterFinalPattern();
};

struct BossPart {
    std::int32_t type = 0;  // 0 empty; 101, 102 stage-1 guns and pods; 201 stage-2 turrets
    std::int32_t layer = 0;
    std::int32_t scoreValue = 0;
    std::int32_t gaugeGain = 2;
    std::int32_t hitPoints = 0;
    std::int32_t offsetX = 0, offsetY = 0;  // from the boss position
    std::int32_t x = 0, y = 0;
    std::int32_t halfWidth = 0, halfHeight = 0;
    std::int32_t hitOffsetX = 0, hitOffsetY = 0;
    std::int32_t frameCount = 0;
    std::int32_t frame = 0;
    std::int32_t attackKind = 0;
    std::int32_t attackTick = 0;
    std::uint8_t flashing = 0;
    std::uint8_t flashCooldown = 0;

    int hitCentreX() const { return x + hitOffsetX; }
    int hitCentreY() const { return y + hitOffsetY; }

    void clear() { *this = BossPart{}; }
    void setUp(int partType, int bossX, int bossY, int offX, int offY, int firstFrame,
               int partAttackKind);
    void follow(int bossX, int bossY);
    // Takes hit points; at zero or below the slot is empty again.
    void damage(int amount);
    // Pods move their animation on by one; other parts keep their cell.
    int nextFrame();
    // One frame of the part's own attack timer.
    void attack(int targetX, int targetY, BulletPool& bullets);
};

// Play frame, step 19: the stage's boss arrives when stageTick reaches its mark.
void bossAppearance(GameState& game);

// The parts of a stage, in their slots, riding on a boss at (bossX, bossY).
void setUpBossParts(GameState& game, int stage, int bossX, int bossY);

// Boss-phase drawing: the ground pass (stage-2 body, satellites, turrets) and the airborne
// pass (stage-1 body, guns and pods).
void drawBossGroundPass(GameState& game);
void drawBossAirbornePass(GameState& game);

// Update step of the boss phase: the body moves, the parts follow, the body and then every
// part slot attack.
void updateBoss(GameState& game);

// End of every unpaused boss-phase frame: the one-frame flash marks are cleared.
void clearBossFlashMarks(GameState& game);

// Every play frame while the boss lies destroyed: the bursts and the hand-over to the next
// stage or the game-over picture.
void endOfStageStep(GameState& game);

// What follows a destroying hit, called by the collision step after the damage. The centre is
// the target's hit centre in tenths as read before the damage; points are already multiplied
// for a shot kill.
void bossPartDestroyed(GameState& game, int centreX, int centreY, int points);
void bossBodyDestroyed(GameState& game, int centreX, int centreY, int points);

}  // namespace arcwing
