// What must hold after every frame of the game, whatever buttons were pressed: the ship
// inside its limits, every pool cursor and every reference between records inside its pool,
// the counters inside their ranges. Shared by the input fuzzer and the soak test.
#pragma once

#include <string>

#include "gfx/background.h"
#include "shell/game_state.h"

namespace arcwing {

// What the checker remembers between frames.
struct InvariantMemory {
    bool countdownOverdrawn = false;  // the last frame left the continue digit below zero
};

namespace invariant_detail {

inline bool within(long value, long low, long high) {
    return value >= low && value <= high;
}

inline bool attachmentReference(int slot) {
    return slot == kNoAttachment || within(slot, 0, kAttachmentSlots - 1);
}

}  // namespace invariant_detail

// Returns an empty string when every rule holds, otherwise the first rule broken. Call once
// after each frame, with the same memory for the whole run.
inline std::string brokenInvariant(const GameState& g, InvariantMemory& memory) {
    using invariant_detail::attachmentReference;
    using invariant_detail::within;
    auto fail = [](const std::string& what, long value) {
        return what + " = " + std::to_string(value);
    };

    if (!within(static_cast<int>(g.mode), 0, 3))
        return fail("mode", static_cast<long>(g.mode));
    if (!within(g.ship.x, kShipMinX, kShipMaxX))
        return fail("ship.x", g.ship.x);
    if (!within(g.ship.y, kShipMinY, kShipMaxY))
        return fail("ship.y", g.ship.y);
    if (!within(g.ship.hitGauge, 0, kHitGaugeMax))
        return fail("ship.hitGauge", g.ship.hitGauge);
    if (g.ship.lives < 0)
        return fail("ship.lives", g.ship.lives);
    if (g.ship.bombs < 0)
        return fail("ship.bombs", g.ship.bombs);
    if (g.ship.hitCount < 0)
        return fail("ship.hitCount", g.ship.hitCount);
    if (g.ship.score < 0)
        return fail("ship.score", g.ship.score);

    if (!within(g.shots.cursor, 0, kShotSlots - 1))
        return fail("shot cursor", g.shots.cursor);
    if (!within(g.enemies.cursor, 0, kEnemySlots - 1))
        return fail("enemy cursor", g.enemies.cursor);
    if (!within(g.attachments.cursor, 0, kAttachmentSlots - 1))
        return fail("attachment cursor", g.attachments.cursor);
    if (!within(g.bullets.cursor, 0, kBulletSlots - 1))
        return fail("bullet cursor", g.bullets.cursor);
    if (!within(g.sparks.cursor, 0, kSparkSlots - 1))
        return fail("spark cursor", g.sparks.cursor);
    if (!within(g.explosions.cursor, 0, kExplosionSlots - 1))
        return fail("explosion cursor", g.explosions.cursor);
    if (!within(g.rubble.cursor, 0, kRubbleSlots - 1))
        return fail("rubble cursor", g.rubble.cursor);

    if (!within(g.credits, 0, kMaxCredits))
        return fail("credits", g.credits);
    if (!within(g.volume, 0, kMaxVolume))
        return fail("volume", g.volume);
    if (!within(g.paused, 0, 1))
        return fail("paused", g.paused);
    if (!within(g.shieldFrame, 0, 5))
        return fail("shieldFrame", g.shieldFrame);
    if (g.stage == 1 || g.stage == 2) {
        if (!within(g.sliceIndex, 0, lastSliceIndex(g.stage)))
            return fail("sliceIndex", g.sliceIndex);
    } else if (g.mode == GameMode::Play || g.mode == GameMode::StageLoad) {
        return fail("stage during a game", g.stage);
    }
    if (!within(g.scrollOffset, 0, 204))
        return fail("scrollOffset", g.scrollOffset);

    // The continue digit counts 9 down to 0 while the countdown runs. Presses of fire (both
    // fire buttons in one frame) can take it below zero after the frame's own check; the
    // next frame then ends the game, unless a coin or a credit restarts the countdown.
    if (g.mode == GameMode::Play && g.continueActive != 0) {
        if (!within(g.continueDigit, -2, 9))
            return fail("continueDigit while the countdown runs", g.continueDigit);
        if (memory.countdownOverdrawn && g.continueDigit < 0)
            return fail("countdown below zero for a second frame, digit", g.continueDigit);
    }
    if (!within(g.continueDigit, -5, 9))
        return fail("continueDigit", g.continueDigit);
    memory.countdownOverdrawn =
        g.mode == GameMode::Play && g.continueActive != 0 && g.continueDigit < 0;

    for (int i = 0; i < kEnemySlots; ++i) {
        for (const int slot : g.enemies[i].attachments) {
            if (!attachmentReference(slot))
                return fail("enemy " + std::to_string(i) + " attachment reference", slot);
        }
    }
    for (const int slot : g.boss.satellites) {
        if (!attachmentReference(slot))
            return fail("boss satellite reference", slot);
    }
    if (!within(g.boss.kind, 0, 2))
        return fail("boss.kind", g.boss.kind);
    if (!within(g.boss.pattern, 0, 6))
        return fail("boss.pattern", g.boss.pattern);
    for (int i = 0; i < kBossPartSlots; ++i) {
        const int type = g.parts[i].type;
        if (type != 0 && type != 101 && type != 102 && type != 201)
            return fail("part " + std::to_string(i) + " type", type);
    }
    for (int i = 0; i < kAttachmentSlots; ++i) {
        if (!within(g.attachments[i].type, 0, 3))
            return fail("attachment " + std::to_string(i) + " type", g.attachments[i].type);
    }
    for (int i = 0; i < kBulletSlots; ++i) {
        const EnemyBullet& b = g.bullets.slots[i];
        if (b.active != 0 && !within(b.kind, 0, 7))
            return fail("bullet " + std::to_string(i) + " kind", b.kind);
    }
    for (int i = 0; i < kExplosionSlots; ++i) {
        if (!within(g.explosions[i].size, 0, 2))
            return fail("explosion " + std::to_string(i) + " size", g.explosions[i].size);
    }
    return {};
}

}  // namespace arcwing
