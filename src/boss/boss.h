// The two bosses: the body with its movement, life and attack patterns, its destructible
// parts, and the end-of-stage sequence after its destruction.
#pragma once

#include <array>
#include <cstdint>

#include "enemy/attachment.h"

namespace arcwing {

struct GameState;

inline constexpr int kBossPartSlots = 12;
inline constexpr int kSatellites = 4;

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
    std::int32_t aimX = 0, aimY = 0;
    std::int32_t pattern = 0;  // attack pattern 1..6
    std::int32_t patternTick = 0;
    std::int32_t sideTick = 0;
    std::uint8_t flashing = 0;
    std::uint8_t flashCooldown = 0;
    std::array<std::int32_t, kSatellites> satellites{kNoAttachment, kNoAttachment, kNoAttachment,
                                                     kNoAttachment};

    int hitCentreX() const { return x + hitOffsetX; }
    int hitCentreY() const { return y + hitOffsetY; }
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
};

// Play frame, step 19: the stage's boss arrives when stageTick reaches its mark.
void bossAppearance(GameState& game);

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

}  // namespace arcwing
