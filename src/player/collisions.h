// The contact tests of one play frame: the player's shots, missiles and blasts against the
// targets, the targets against the ship, and the enemy bullets against the ship.
#pragma once

#include "gfx/draw.h"
#include "player/ship.h"
#include "player/weapons.h"

namespace arcwing {

struct GameState;

// Script phase: shots, missiles and blasts against the enemies, then the airborne enemies
// against the ship.
void scriptPhaseCollisions(GameState& game);

// Boss phase: the same against the boss body and its parts.
void bossPhaseCollisions(GameState& game);

// Both phases, last: enemy bullets against the ship.
void bulletsAgainstShip(GameState& game);

// ---- Contact geometry shared by both phases ------------------------------------------------
// Every test works in whole pixels, each quantity truncated on its own, and compares strictly:
// boxes that only touch do not overlap.

// A target's hit box in whole pixels: centre and half sizes.
struct TargetBox {
    int cx, cy, hw, hh;
};

constexpr TargetBox targetBox(int hitCentreX, int hitCentreY, int halfWidth, int halfHeight) {
    return {toPixels(hitCentreX), toPixels(hitCentreY), toPixels(halfWidth), toPixels(halfHeight)};
}

// The hit box of any target record: an enemy, a boss part or the boss body.
template <typename Target>
constexpr TargetBox boxOf(const Target& target) {
    return targetBox(target.hitCentreX(), target.hitCentreY(), target.halfWidth,
                     target.halfHeight);
}

// A player shot whose picture's top-left is at pixel (p, q).
constexpr bool shotOverlaps(const TargetBox& t, int p, int q) {
    return t.cx - t.hw < p + 11 && t.cx + t.hw > p + 1 && t.cy - t.hh < q + 14 &&
           t.cy + t.hh > q + 2;
}

// A missile whose picture's top-left is at pixel (p, q).
constexpr bool missileOverlaps(const TargetBox& t, int p, int q) {
    return t.cx - t.hw < p + 15 && t.cx + t.hw > p && t.cy - t.hh < q + 6 && t.cy + t.hh > q;
}

// A blast centred on pixel (bx, by) with half sizes (bw, bh).
constexpr bool blastOverlaps(const TargetBox& t, int bx, int by, int bw, int bh) {
    return t.cx - t.hw < bx + bw && bx - bw < t.cx + t.hw && t.cy - t.hh < by + bh &&
           by - bh < t.cy + t.hh;
}

// A live blast's damage box.
inline bool blastOverlaps(const TargetBox& t, const Blast& blast) {
    return blastOverlaps(t, toPixels(blast.centreX()), toPixels(blast.centreY()),
                         toPixels(blast.halfWidth), toPixels(blast.halfHeight));
}

// The ship's vulnerable square (shipHitBox).
constexpr bool shipOverlaps(const TargetBox& t, const PixelBox& ship) {
    return t.cx - t.hw < ship.right && t.cx + t.hw > ship.left && t.cy - t.hh < ship.bottom &&
           t.cy + t.hh > ship.top;
}

// An enemy bullet whose picture's top-left is at pixel (u, v): its middle point must lie
// strictly inside the ship's square.
constexpr bool bulletHitsShip(int u, int v, const PixelBox& ship) {
    return ship.left < u + 3 && u + 3 < ship.right && ship.top < v + 3 && v + 3 < ship.bottom;
}

// A hit raises the flash only when the target is neither flashing nor has just flashed, so
// under continuous fire the flash picture shows every second frame.
template <typename Target>
void raiseFlash(Target& target) {
    if (target.flashing == 0 && target.flashCooldown == 0) {
        target.flashing = 1;
    }
}

// The spark of a shot hit, centred on the shot's nose, in the layer of the target it hit.
void shotSpark(GameState& game, int layer, int p, int q);

}  // namespace arcwing
