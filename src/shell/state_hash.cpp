// Field-by-field hashing (FNV-1a over every value in a fixed order; padding never enters).
#include "shell/state_hash.h"

#include "shell/game_state.h"

namespace arcwing {
namespace {

// Reduces the game state, or the pixels on the screen, to one 64-bit number for comparing frames.
// Each record type has an add overload that feeds its fields to a shared Hasher, and addAll
// applies the matching overload across a pool. The result depends on the order of the values, so
// adding, removing or reordering a field changes the hashes and makes stored ones useless for
// comparison.
class Hasher {
  public:
    // Widening to 64 bits first means a field's declared width doesn't affect the result. The
    // comma fold runs left to right, so argument order is hash order.
    template <typename... Values>
    void add(Values... values) {
        (addOne(static_cast<std::int64_t>(values)), ...);
    }
    std::uint64_t value() const { return hash_; }

  private:
    // Bytes are taken by shifting, lowest first, so the host's byte order plays no part: 258 feeds
    // 2, 1 and then six zeros. The zeros count too, since the multiplication still runs for each.
    void addOne(std::int64_t v) {
        auto bits = static_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) {
            hash_ ^= (bits >> (8 * i)) & 0xffu;
            hash_ *= 0x100000001b3ull;
        }
    }
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

void add(Hasher& h, const PlayerShip& s) {
    h.add(s.score, s.lives, s.bombs, s.x, s.y, s.hitCount, s.hitGauge, s.animModulus, s.animFrame,
          s.shieldOn, s.shieldTimer, s.decayTick, s.hitTick);
}
void add(Hasher& h, const PlayerShot& s) {
    h.add(s.active, s.vx, s.vy, s.x, s.y);
}
void add(Hasher& h, const Missile& m) {
    h.add(m.active, m.vx, m.vy, m.x, m.y, m.cell);
}
void add(Hasher& h, const Blast& b) {
    h.add(b.x, b.y, b.centreOffsetX, b.centreOffsetY, b.halfWidth, b.halfHeight, b.timer,
          b.frameCount, b.frame);
}
void add(Hasher& h, const Enemy& e) {
    h.add(e.type, e.layer, e.scoreValue, e.gaugeGain, e.killGaugeGain, e.hitPoints, e.x, e.y, e.vx,
          e.vy, e.halfWidth, e.halfHeight, e.hitOffsetX, e.hitOffsetY, e.cellHeight, e.frame,
          e.moveKind, e.moveTick, e.aimX, e.aimY, e.attackKind, e.attackTick, e.sideTick,
          e.flashing, e.flashCooldown, e.attachments[0], e.attachments[1]);
}
void add(Hasher& h, const Attachment& a) {
    h.add(a.type, a.layer, a.offsetX, a.offsetY, a.x, a.y, a.cellHeight, a.frameCount, a.animStep);
}
void add(Hasher& h, const EnemyBullet& b) {
    h.add(b.active, b.kind, b.vx, b.vy, b.x, b.y);
}
void add(Hasher& h, const Spark& s) {
    h.add(s.active, s.layer, s.x, s.y, s.frameCount, s.frame);
}
void add(Hasher& h, const Explosion& e) {
    h.add(e.layer, e.size, e.x, e.y, e.frameCount, e.frame);
}
void add(Hasher& h, const Rubble& r) {
    h.add(r.active, r.x, r.y, r.vx, r.vy, r.cell);
}
void add(Hasher& h, const Boss& b) {
    h.add(b.kind, b.layer, b.scoreValue, b.gaugeGain, b.maxLife, b.life, b.x, b.y, b.halfWidth,
          b.halfHeight, b.hitOffsetX, b.hitOffsetY, b.movePhase, b.moveTick, b.aimX, b.aimY,
          b.pattern, b.patternTick, b.sideTick, b.flashing, b.flashCooldown);
    // The satellites go in one by one after the other boss fields.
    for (const std::int32_t s : b.satellites) h.add(s);
}
void add(Hasher& h, const BossPart& p) {
    h.add(p.type, p.layer, p.scoreValue, p.gaugeGain, p.hitPoints, p.offsetX, p.offsetY, p.x, p.y,
          p.halfWidth, p.halfHeight, p.hitOffsetX, p.hitOffsetY, p.frameCount, p.frame,
          p.attackKind, p.attackTick, p.flashing, p.flashCooldown);
}
void add(Hasher& h, const InputState& in) {
    for (const std::int32_t v : in.padHeld) h.add(v);
    h.add(in.moveUp, in.moveDown, in.moveLeft, in.moveRight);
    for (const std::int32_t v : in.held) h.add(v);
    for (const std::int32_t v : in.pressCount) h.add(v);
}

// Takes in each slot, occupied or not, so values left behind in an inactive slot also affect the
// hash. A new pool type needs its own add overload above this template.
template <typename Slots>
void addAll(Hasher& h, const Slots& slots) {
    for (const auto& slot : slots) add(h, slot);
}

}  // namespace

// Covers the pools, their cursors, the shell counters and the input, but leaves out media, so
// loaded pictures and sound counts don't influence it. A new GameState member has to be added here
// by hand to be noticed.
std::uint64_t hashGameState(const GameState& g) {
    Hasher h;
    add(h, g.ship);
    addAll(h, g.shots);
    addAll(h, g.missiles);
    addAll(h, g.blasts);
    addAll(h, g.enemies);
    addAll(h, g.attachments);
    addAll(h, g.bullets.slots);
    addAll(h, g.sparks);
    addAll(h, g.explosions);
    addAll(h, g.rubble);
    add(h, g.boss);
    addAll(h, g.parts);
    h.add(g.shots.cursor, g.enemies.cursor, g.attachments.cursor, g.bullets.cursor, g.sparks.cursor,
          g.explosions.cursor, g.rubble.cursor);
    h.add(static_cast<int>(g.mode), g.credits, g.stage, g.stageTick, g.paused, g.turnedControls,
          g.scrollOffset, g.sliceIndex, g.continueActive, g.continueDigit, g.continueFrames,
          g.playerDown, g.respawnTimer, g.gameOverTimer, g.bossDefeated, g.stageEndFrames,
          g.bossActive, g.shieldFrame, g.bombLock, g.volume, g.quitRequested);
    add(h, g.input);
    return h.value();
}

std::uint64_t hashScreen(const Canvas& canvas) {
    const SDL_Surface* screen = canvas.screen;
    // 0 stands for no picture to hash.
    if (screen == nullptr || screen->pixels == nullptr) {
        return 0;
    }
    Hasher h;
    const int rowBytes = screen->w * screen->format->BytesPerPixel;
    const auto* pixels = static_cast<const std::uint8_t*>(screen->pixels);
    for (int y = 0; y < screen->h; ++y) {
        // Rows start pitch bytes apart, which can be more than rowBytes; stopping at rowBytes
        // keeps the unused bytes at a row's end out of the hash. At 16 bits a pixel, a row 100
        // pixels wide gives 200 bytes.
        const std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * screen->pitch;
        for (int x = 0; x < rowBytes; ++x) h.add(row[x]);
    }
    return h.value();
}

}  // namespace arcwing
