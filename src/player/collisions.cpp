// Script-phase contacts: shots, missiles and blasts against the enemies, airborne enemies
// against the ship, the explosions each enemy type leaves and the scoring; and the enemy
// bullets against the ship, which runs in both phases.
#include "player/collisions.h"

#include <array>
#include <cstdint>

#include "shell/game_state.h"

namespace arcwing {
namespace {

inline constexpr int kHitDamage = 2;  // every shot and every frame of a blast

// What a destroyed enemy leaves, relative to its hit centre in tenths (truncated to whole
// pixels first): explosions first, then the sound, then rubble drifting with the ground.
struct BurstExplosion {
    std::int32_t size, layer, dx, dy;
};
struct BurstRubble {
    std::int32_t dx, dy;
};
struct DestructionBurst {
    std::int32_t type;
    Sound sound;
    std::int32_t explosionCount;
    std::array<BurstExplosion, 5> explosions;
    std::int32_t rubbleCount;
    std::array<BurstRubble, 5> rubble;
};

// A small explosion at (-160, -160) and a large one at (-320, -320) sit on the centre.
inline constexpr std::array<DestructionBurst, 16> kDestructionBursts{{
    // type sound  n  explosions {size, layer, dx, dy}                        n  rubble {dx, dy}
    {101, Sound::Boom1, 1, {{{1, 1, -160, -160}}}, 0, {}},
    {102, Sound::Boom1, 1, {{{1, 1, -160, -160}}}, 0, {}},
    {105, Sound::Boom2, 1, {{{2, 1, -320, -320}}}, 0, {}},
    {106, Sound::Boom2, 1, {{{2, 1, -320, -320}}}, 0, {}},
    {107, Sound::Boom2, 3, {{{2, 1, -320, -320}, {1, 1, -60, -360}, {1, 1, -60, 40}}}, 0, {}},
    {201, Sound::Boom1, 1, {{{1, 2, -160, -160}}}, 1, {{{-170, -190}}}},
    {202, Sound::Boom1, 1, {{{1, 2, -160, -160}}}, 1, {{{-170, -190}}}},
    {205, Sound::Boom2, 5,
     {{{2, 2, -320, -320}, {2, 2, -470, -550}, {2, 2, -520, 10}, {2, 2, -270, -600},
       {2, 2, -120, 10}}},
     5, {{{-170, -190}, {-320, -420}, {-370, 140}, {-120, -470}, {30, 140}}}},
    {206, Sound::Boom2, 1, {{{2, 2, -320, -320}}}, 1, {{{-170, -190}}}},
    {207, Sound::Boom2, 1, {{{2, 2, -320, -320}}}, 0, {}},
    {208, Sound::Boom2, 1, {{{2, 2, -320, -320}}}, 0, {}},
    {209, Sound::Boom2, 1, {{{2, 2, -320, -320}}}, 1, {{{-170, -190}}}},
    {210, Sound::Boom2, 1, {{{2, 2, -320, -320}}}, 1, {{{-170, -190}}}},
    {211, Sound::Boom2, 5,
     {{{2, 2, -320, -320}, {2, 2, -520, -580}, {2, 2, -520, -60}, {2, 2, -120, -580},
       {2, 2, -120, -60}}},
     5, {{{-170, -190}, {-370, -450}, {-370, 70}, {30, -450}, {30, 70}}}},
    {421, Sound::Boom2, 5,
     {{{2, 2, -320, -320}, {2, 2, -520, -650}, {2, 2, -520, 10}, {2, 2, -120, -650},
       {2, 2, -120, 10}}},
     0, {}},
    {422, Sound::Boom2, 5,
     {{{2, 2, -320, -320}, {2, 2, -520, -650}, {2, 2, -520, 10}, {2, 2, -120, -650},
       {2, 2, -120, 10}}},
     0, {}},
}};

constexpr bool burstsWellFormed() {
    for (const DestructionBurst& burst : kDestructionBursts) {
        if (burst.explosionCount < 1 || burst.explosionCount > 5 || burst.rubbleCount < 0 ||
            burst.rubbleCount > 5) {
            return false;
        }
        // Airborne types burst in the air, ground types on the ground.
        for (int i = 0; i < burst.explosionCount; ++i) {
            if (burst.explosions[static_cast<std::size_t>(i)].layer != (burst.type < 200 ? 1 : 2)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(burstsWellFormed(), "bursts have 1 to 5 explosions in their type's layer");

struct Destroyed {
    int type;
    int centreX, centreY;  // tenths of a pixel
};

void destructionBurst(GameState& game, const Destroyed& enemy) {
    const DestructionBurst* burst = nullptr;
    for (const DestructionBurst& row : kDestructionBursts) {
        if (row.type == enemy.type) {
            burst = &row;
        }
    }
    if (burst == nullptr) {
        return;
    }
    const int x = 10 * toPixels(enemy.centreX);
    const int y = 10 * toPixels(enemy.centreY);
    for (int i = 0; i < burst->explosionCount; ++i) {
        const BurstExplosion& e = burst->explosions[static_cast<std::size_t>(i)];
        spawnExplosion(game, e.size, e.layer, x + e.dx, y + e.dy);
    }
    playSound(game.media, burst->sound);
    for (int i = 0; i < burst->rubbleCount; ++i) {
        const BurstRubble& r = burst->rubble[static_cast<std::size_t>(i)];
        spawnRubble(game, x + r.dx, y + r.dy);
    }
}

// A hit flashes and damages the enemy. Everything needed afterwards is read first: a
// destroyed enemy's record is emptied by its damage.
struct HitResult {
    bool destroyed;
    Destroyed what;
    int layer, scoreValue, gaugeGain, killGaugeGain;
};

HitResult hitEnemy(GameState& game, Enemy& enemy) {
    HitResult result{false,
                     {enemy.type, enemy.hitCentreX(), enemy.hitCentreY()},
                     enemy.layer,
                     enemy.scoreValue,
                     enemy.gaugeGain,
                     enemy.killGaugeGain};
    raiseFlash(enemy);
    enemy.damage(kHitDamage, game.attachments);
    result.destroyed = enemy.hitPoints <= 0;
    return result;
}

void shotsAgainstEnemies(GameState& game) {
    for (PlayerShot& shot : game.shots) {
        if (shot.active == 0) {
            continue;
        }
        // The shot's place is taken once: it hits every enemy it overlaps this frame.
        const int p = toPixels(shot.x);
        const int q = toPixels(shot.y);
        for (Enemy& enemy : game.enemies) {
            if (enemy.hitPoints <= 0 || !shotOverlaps(boxOf(enemy), p, q)) {
                continue;
            }
            const HitResult hit = hitEnemy(game, enemy);
            playSound(game.media, game.sparks.cursor % 2 == 0 ? Sound::Spark1 : Sound::Spark2);
            game.ship.gainGauge(hit.gaugeGain, 0);
            shotSpark(game, hit.layer, p, q);
            if (hit.destroyed) {
                destructionBurst(game, hit.what);
                game.ship.countKill();
                game.ship.gainGauge(hit.killGaugeGain, 0);
                game.ship.addScore(game.ship.hitCount * hit.scoreValue);
            }
            shot.clear();
        }
    }
}

void missilesAgainstEnemies(GameState& game) {
    for (std::size_t i = 0; i < game.missiles.size(); ++i) {
        Missile& missile = game.missiles[i];
        if (missile.active == 0) {
            continue;
        }
        const int p = toPixels(missile.x);
        const int q = toPixels(missile.y);
        for (const Enemy& enemy : game.enemies) {
            if (enemy.hitPoints > 0 && missileOverlaps(boxOf(enemy), p, q)) {
                // The missile itself does no damage: it bursts into its blast.
                game.blasts[i].start(10 * p - 210, 10 * q - 210);
                missile.clear();
                playSound(game.media, Sound::Blast);
                break;
            }
        }
    }
}

void blastsAgainstEnemies(GameState& game) {
    for (Blast& blast : game.blasts) {
        if (blast.timer <= 0) {
            continue;
        }
        for (Enemy& enemy : game.enemies) {
            if (enemy.hitPoints <= 0 || !blastOverlaps(boxOf(enemy), blast)) {
                continue;
            }
            const HitResult hit = hitEnemy(game, enemy);
            if (hit.destroyed) {
                // A bomb kill scores plainly: no hit count, no gauge.
                destructionBurst(game, hit.what);
                game.ship.addScore(hit.scoreValue);
            }
        }
        blast.tick();
    }
}

void enemiesAgainstShip(GameState& game) {
    for (const Enemy& enemy : game.enemies) {
        // Ground enemies pass beneath the ship harmlessly.
        if (enemy.layer != kLayerAirborne || !shipOpenToContact(game)) {
            continue;
        }
        if (shipOverlaps(boxOf(enemy), shipHitBox(game.ship))) {
            destroyShip(game);
        }
    }
}

}  // namespace

void shotSpark(GameState& game, int layer, int p, int q) {
    spawnSpark(game, layer, 10 * p, 10 * q + 20);
}

void scriptPhaseCollisions(GameState& game) {
    shotsAgainstEnemies(game);
    missilesAgainstEnemies(game);
    blastsAgainstEnemies(game);
    enemiesAgainstShip(game);
}

void bulletsAgainstShip(GameState& game) {
    for (const EnemyBullet& bullet : game.bullets.slots) {
        if (bullet.active == 0 || !shipOpenToContact(game)) {
            continue;
        }
        if (bulletHitsShip(toPixels(bullet.x), toPixels(bullet.y), shipHitBox(game.ship))) {
            destroyShip(game);  // also clears every bullet
        }
    }
}

}  // namespace arcwing
