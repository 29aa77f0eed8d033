// One frame of the game as a line of JSON: the headless runner prints it for every frame it
// dumps, the page for its status.
#include "shell/state_dump.h"

#include <cinttypes>
#include <cstdio>

#include "shell/game_state.h"
#include "shell/state_hash.h"

namespace arcwing {
namespace {

// A small writer that keeps track of commas.
class Json {
  public:
    // Writes the key and the bracket, then sets first_ so that the first child gets no comma.
    // Nothing checks nesting, so each open needs a close with the matching bracket from the
    // caller.
    Json& open(const char* key, char bracket) {
        this->key(key);
        text_ += bracket;
        first_ = true;
        return *this;
    }
    // A closed container is itself an element of its parent, so first_ becomes false even if
    // nothing was written inside. An empty list followed by another field gives
    // "enemies":[],"bullets":[ with the comma in the right place, and no stack of nesting levels
    // is needed.
    Json& close(char bracket) {
        text_ += bracket;
        first_ = false;
        return *this;
    }
    Json& field(const char* name, long long value) {
        key(name);
        text_ += std::to_string(value);
        return *this;
    }
    // The value goes between the quotes without escaping, so it must hold no quotes, backslashes
    // or control characters. The callers here pass mode names and hex digits, which meet that.
    Json& field(const char* name, const char* value) {
        key(name);
        text_ += '"';
        text_ += value;
        text_ += '"';
        return *this;
    }
    // Elements have no key, so the comma comes from calling separator() directly. The values must
    // be of a type std::to_string accepts.
    template <typename Array>
    Json& list(const char* name, const Array& values) {
        open(name, '[');
        for (const auto v : values) {
            separator();
            text_ += std::to_string(v);
        }
        return close(']');
    }
    const std::string& text() const { return text_; }

  private:
    void separator() {
        if (!first_)
            text_ += ',';
        first_ = false;
    }
    // A null name marks a value without a key: the outermost object, or an object inside an array.
    // The comma is still handled, which is what separates the entries of a slot list.
    void key(const char* name) {
        separator();
        if (name != nullptr) {
            text_ += '"';
            text_ += name;
            text_ += "\":";
        }
    }
    std::string text_;
    // One flag serves all depths: it is true only between an opening bracket and the first thing
    // written after it.
    bool first_ = true;
};

// Sixteen digits plus the terminator fill the 17 bytes. Zero padding keeps the width fixed, so 255
// becomes 00000000000000ff. The hash travels as a string because a JSON reader that stores numbers
// as doubles can't hold all 64-bit values exactly.
std::string hex(std::uint64_t value) {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016" PRIx64, value);
    return buffer;
}

}  // namespace

// Builds the line front to back in a fixed key order, reading the state without changing it. Pools
// are written as lists of their occupied slots only, while the state hash at the end also covers
// fields and slots that are not printed.
std::string dumpFrame(const GameState& g, long frame) {
    Json j;
    j.open(nullptr, '{');
    j.field("frame", frame)
        .field("mode", modeName(g.mode))
        .field("stage", g.stage)
        .field("stageTick", g.stageTick)
        .field("credits", g.credits)
        .field("paused", g.paused)
        .field("continueActive", g.continueActive)
        .field("continueDigit", g.continueDigit)
        .field("playerDown", g.playerDown)
        .field("respawnTimer", g.respawnTimer)
        .field("bossActive", g.bossActive)
        .field("bossDefeated", g.bossDefeated)
        .field("stageEndFrames", g.stageEndFrames)
        .field("gameOverTimer", g.gameOverTimer)
        .field("volume", g.volume)
        .field("turnedControls", g.turnedControls)
        .field("scrollOffset", g.scrollOffset)
        .field("sliceIndex", g.sliceIndex)
        .field("bombLock", g.bombLock);

    const PlayerShip& s = g.ship;
    j.open("ship", '{')
        .field("x", s.x)
        .field("y", s.y)
        .field("score", s.score)
        .field("lives", s.lives)
        .field("bombs", s.bombs)
        .field("hitCount", s.hitCount)
        .field("hitGauge", s.hitGauge)
        .field("shieldOn", s.shieldOn)
        .field("shieldTimer", s.shieldTimer)
        .close('}');

    const InputState& in = g.input;
    // Both lists carry all 19 entries, so a position in the list is the button index. Entries 0 to
    // 7 stay 0, because the direction buttons are recorded in padHeld and show up here only
    // through the four move flags.
    j.open("input", '{')
        .field("moveUp", in.moveUp)
        .field("moveDown", in.moveDown)
        .field("moveLeft", in.moveLeft)
        .field("moveRight", in.moveRight)
        .list("held", in.held)
        .list("pressCount", in.pressCount)
        .close('}');

    // For the Ring pools this is the slot the next take() hands out, whether or not that slot is
    // still occupied.
    j.open("cursors", '{')
        .field("enemy", g.enemies.cursor)
        .field("attachment", g.attachments.cursor)
        .field("bullet", g.bullets.cursor)
        .field("shot", g.shots.cursor)
        .field("spark", g.sparks.cursor)
        .field("explosion", g.explosions.cursor)
        .field("rubble", g.rubble.cursor)
        .close('}');

    j.open("enemies", '[');
    for (int i = 0; i < kEnemySlots; ++i) {
        const Enemy& e = g.enemies[i];
        // Type 0 marks an empty slot. Skipping it shifts positions in the list, so each entry
        // carries its slot number: with only slots 2 and 5 occupied, the list has two objects,
        // with slot 2 and slot 5. This lets a script follow one enemy from frame to frame.
        if (e.type == 0)
            continue;
        j.open(nullptr, '{')
            .field("slot", i)
            .field("type", e.type)
            .field("x", e.x)
            .field("y", e.y)
            .field("vx", e.vx)
            .field("vy", e.vy)
            .field("hitPoints", e.hitPoints)
            .field("frame", e.frame)
            .field("moveKind", e.moveKind)
            .field("attackKind", e.attackKind)
            .close('}');
    }
    j.close(']');

    j.open("bullets", '[');
    for (int i = 0; i < kBulletSlots; ++i) {
        const EnemyBullet& b = g.bullets.slots[i];
        if (!b.active)
            continue;
        j.open(nullptr, '{')
            .field("slot", i)
            .field("kind", b.kind)
            .field("x", b.x)
            .field("y", b.y)
            .field("vx", b.vx)
            .field("vy", b.vy)
            .close('}');
    }
    j.close(']');

    j.open("shots", '[');
    for (int i = 0; i < kShotSlots; ++i) {
        const PlayerShot& p = g.shots[i];
        if (!p.active)
            continue;
        j.open(nullptr, '{')
            .field("slot", i)
            .field("x", p.x)
            .field("y", p.y)
            .field("vx", p.vx)
            .field("vy", p.vy)
            .close('}');
    }
    j.close(']');

    j.open("missiles", '[');
    for (int i = 0; i < kMissileSlots; ++i) {
        const Missile& m = g.missiles[i];
        if (!m.active)
            continue;
        j.open(nullptr, '{')
            .field("slot", i)
            .field("x", m.x)
            .field("y", m.y)
            .field("vx", m.vx)
            .field("vy", m.vy)
            .field("cell", m.cell)
            .close('}');
    }
    j.close(']');

    j.open("blasts", '[');
    for (int i = 0; i < kBlastSlots; ++i) {
        const Blast& b = g.blasts[i];
        // A blast has no active flag here; a timer above 0 is what makes it count as running.
        if (b.timer <= 0)
            continue;
        j.open(nullptr, '{')
            .field("slot", i)
            .field("x", b.x)
            .field("y", b.y)
            .field("timer", b.timer)
            .close('}');
    }
    j.close(']');

    const Boss& b = g.boss;
    // The boss is written whether or not one is active, so a reader has to check bossActive before
    // relying on these values.
    j.open("boss", '{')
        .field("kind", b.kind)
        .field("life", b.life)
        .field("maxLife", b.maxLife)
        .field("x", b.x)
        .field("y", b.y)
        .field("movePhase", b.movePhase)
        .field("moveTick", b.moveTick)
        .field("pattern", b.pattern)
        .field("patternTick", b.patternTick)
        .field("sideTick", b.sideTick)
        .close('}');

    j.open("parts", '[');
    for (int i = 0; i < kBossPartSlots; ++i) {
        const BossPart& p = g.parts[i];
        // Remaining hit points decide whether a part is listed, so a destroyed part drops out
        // although its slot keeps its other values.
        if (p.hitPoints <= 0)
            continue;
        j.open(nullptr, '{')
            .field("slot", i)
            .field("type", p.type)
            .field("hitPoints", p.hitPoints)
            .field("x", p.x)
            .field("y", p.y)
            .field("attackTick", p.attackTick)
            .close('}');
    }
    j.close(']');

    // The temporary string from hex() lives until the end of the full statement, and field()
    // copies the characters before that, so the pointer stays valid long enough.
    j.field("state", hex(hashGameState(g)).c_str());
    j.field("screen", hex(hashScreen(g.media.canvas)).c_str());
    j.close('}');
    return j.text();
}

// Uses the same hash functions and key names as dumpFrame, so for an unchanged state the two forms
// agree on the state and screen values and can be compared directly.
std::string dumpHashes(const GameState& g, long frame) {
    Json j;
    j.open(nullptr, '{');
    j.field("frame", frame).field("mode", modeName(g.mode)).field("stage", g.stage);
    j.field("state", hex(hashGameState(g)).c_str());
    j.field("screen", hex(hashScreen(g.media.canvas)).c_str());
    j.close('}');
    return j.text();
}

}  // namespace arcwing
