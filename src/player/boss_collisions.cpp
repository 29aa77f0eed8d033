// The contact tests of the boss phase: shots, missiles and blasts against the parts and the
// body, then the stage-1 boss and its guns and pods against the ship.
#include "boss/boss.h"
#include "effects/effects.h"
#include "gfx/draw.h"
#include "player/collisions.h"
#include "shell/game_state.h"

namespace arcwing {

namespace {

void shotsAgainstBoss(GameState& game) {
    Boss& boss = game.boss;
    for (PlayerShot& shot : game.shots) {
        if (shot.active == 0) {
            continue;
        }
        const int p = toPixels(shot.x);
        const int q = toPixels(shot.y);
        for (BossPart& part : game.parts) {
            if (part.hitPoints <= 0 || !shotOverlaps(boxOf(part), p, q)) {
                continue;
            }
            const int layer = part.layer;
            const int scoreValue = part.scoreValue;
            const int gaugeGain = part.gaugeGain;
            const int centreX = part.hitCentreX();
            const int centreY = part.hitCentreY();
            raiseFlash(part);
            part.damage(2);
            playSound(game.media, game.sparks.cursor % 2 == 0 ? Sound::Spark1 : Sound::Spark2);
            game.ship.gainGauge(gaugeGain, 1);
            shotSpark(game, layer, p, q);
            if (part.hitPoints == 0) {
                bossPartDestroyed(game, centreX, centreY, game.ship.hitCount * scoreValue);
            }
            shot.clear();
        }
        if (boss.life > 0 && shotOverlaps(boxOf(boss), p, q)) {
            const int layer = boss.layer;
            const int scoreValue = boss.scoreValue;
            const int gaugeGain = boss.gaugeGain;
            const int centreX = boss.hitCentreX();
            const int centreY = boss.hitCentreY();
            raiseFlash(boss);
            boss.damage(2, game.attachments);
            game.ship.gainGauge(gaugeGain, 1);
            shotSpark(game, layer, p, q);
            playSound(game.media, Sound::Spark1);
            if (boss.life == 0) {
                bossBodyDestroyed(game, centreX, centreY, game.ship.hitCount * scoreValue);
            }
            shot.clear();
        }
    }
}

// A missile bursts on the first part or the body it touches; it does no damage itself.
void missilesAgainstBoss(GameState& game) {
    for (int i = 0; i < kMissileSlots; ++i) {
        Missile& missile = game.missiles[static_cast<std::size_t>(i)];
        if (missile.active == 0) {
            continue;
        }
        const int p = toPixels(missile.x);
        const int q = toPixels(missile.y);
        // Empty part slots have a zero box at the origin, which no live missile touches.
        bool struck = false;
        for (const BossPart& part : game.parts) {
            if (missileOverlaps(boxOf(part), p, q)) {
                struck = true;
                break;
            }
        }
        if (!struck && game.boss.life > 0) {
            struck = missileOverlaps(boxOf(game.boss), p, q);
        }
        if (struck) {
            game.blasts[static_cast<std::size_t>(i)].start(10 * p - 210, 10 * q - 210);
            missile.clear();
            playSound(game.media, Sound::Blast);
        }
    }
}

// A blast wears down everything it covers, every frame; its kills are not multiplied.
void blastsAgainstBoss(GameState& game) {
    Boss& boss = game.boss;
    for (Blast& blast : game.blasts) {
        if (blast.timer <= 0) {
            continue;
        }
        for (BossPart& part : game.parts) {
            if (part.hitPoints <= 0 || !blastOverlaps(boxOf(part), blast)) {
                continue;
            }
            const int scoreValue = part.scoreValue;
            const int centreX = part.hitCentreX();
            const int centreY = part.hitCentreY();
            raiseFlash(part);
            part.damage(2);
            if (part.hitPoints == 0) {
                bossPartDestroyed(game, centreX, centreY, scoreValue);
            }
        }
        if (boss.life > 0 && blastOverlaps(boxOf(boss), blast)) {
            const int scoreValue = boss.scoreValue;
            const int centreX = boss.hitCentreX();
            const int centreY = boss.hitCentreY();
            raiseFlash(boss);
            boss.damage(2, game.attachments);
            if (boss.life == 0) {
                bossBodyDestroyed(game, centreX, centreY, scoreValue);
            }
        }
        blast.tick();
    }
}

// Only the airborne stage-1 boss and its guns and pods are deadly to touch.
void bossAgainstShip(GameState& game) {
    if (game.boss.layer == kLayerAirborne && shipOpenToContact(game) &&
        shipOverlaps(boxOf(game.boss), shipHitBox(game.ship))) {
        destroyShip(game);
    }
    for (const BossPart& part : game.parts) {
        if (part.layer == kLayerAirborne && shipOpenToContact(game) &&
            shipOverlaps(boxOf(part), shipHitBox(game.ship))) {
            destroyShip(game);
        }
    }
}

}  // namespace

void bossPhaseCollisions(GameState& game) {
    shotsAgainstBoss(game);
    missilesAgainstBoss(game);
    blastsAgainstBoss(game);
    bossAgainstShip(game);
}

}  // namespace arcwing
