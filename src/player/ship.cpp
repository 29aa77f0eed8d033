// The ship record's own rules: resets, limits, animation, shield and the hit gauge.
#include "player/ship.h"

#include <algorithm>

#include "shell/game_state.h"

namespace arcwing {

// Keeps the ship's record within its rules; other code decides when each change happens. A reset
// replaces the whole record, so score, lives and position return to their defaults, while a
// respawn keeps score, lives and bombs. Both raise the shield, which shuts out contact until
// shieldStep has run it down. Hits fill the gauge through gainGauge, and gaugeStep drains it,
// taking from the hit count only when the gauge is empty.
void PlayerShip::reset(int modulus) {
    *this = PlayerShip{};
    animModulus = modulus;
    shieldOn = 1;
    shieldTimer = kShieldFrames;
}

void PlayerShip::respawn(int keepHitCount) {
    x = kShipStartX;
    y = kShipStartY;
    if (keepHitCount == 0) {
        hitCount = 0;
    }
    decayTick = 0;
    shieldOn = 1;
    shieldTimer = kShieldFrames;
    hitGauge = 0;
    animFrame = 0;
}

void PlayerShip::loseLife() {
    lives -= 1;
    bombs = 2;
}

void PlayerShip::moveX(int delta) { x = std::min(std::max(x + delta, kShipMinX), kShipMaxX); }

void PlayerShip::moveY(int delta) { y = std::min(std::max(y + delta, kShipMinY), kShipMaxY); }

int PlayerShip::nextAnimFrame() {
    animFrame += 1;
    if (animFrame >= animModulus) {
        animFrame = 0;
    }
    return animFrame;
}

void PlayerShip::shieldStep() {
    shieldTimer -= 1;
    if (shieldTimer < 0) {
        shieldOn = 0;
        shieldTimer = 0;
    }
}

void PlayerShip::useBomb() {
    if (bombs > 0) {
        shieldTimer = kShieldFrames;
        bombs -= 1;
        shieldOn = 1;
    }
}

void PlayerShip::gainGauge(int amount, int countHit) {
    hitGauge = std::min(hitGauge + amount, kHitGaugeMax);
    if (countHit != 0) {
        hitTick = (hitTick + 1) % 8;
        // The tick starts at 0, so the count rises on the 7th counted hit and then on every 8th,
        // unless gaugeStep zeroes the tick first.
        if (hitTick == 7) {
            hitCount += 1;
        }
    }
}

void PlayerShip::gaugeStep(int bossPhase) {
    hitGauge -= 2;
    if (hitGauge > 0) {
        return;
    }
    hitGauge = 0;
    if (bossPhase == 0) {
        hitCount = 0;
        return;
    }
    hitTick = 0;
    // Eight steps on an empty gauge cost one hit. They need not be in a row, since a refill leaves
    // decayTick alone.
    decayTick = (decayTick + 1) % 8;
    if (decayTick == 0 && hitCount > 0) {
        hitCount -= 1;
    }
}

bool shipOpenToContact(const GameState& game) {
    return game.ship.shieldOn == 0 && game.playerDown == 0 && game.ship.lives > 0;
}

PixelBox shipHitBox(const PlayerShip& ship) {
    const int px = toPixels(ship.x);
    const int py = toPixels(ship.y);
    return {px + 15, py + 11, px + 23, py + 19};
}

}  // namespace arcwing
