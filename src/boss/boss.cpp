// The boss phase of a stage: the boss's arrival, its frame of work, its drawing, what its
// destruction and its parts' destruction set off, and the end-of-stage sequence.
#include <array>
#include <cstddef>

#include "boss/boss.h"
#include "gfx/draw.h"
#include "shell/game_state.h"

namespace arcwing {

namespace {

// In tenths of a pixel, like the positions they are added to: a dx of -320 is 32 pixels to the
// left.
struct Offset {
    int dx, dy;
};

// Five large explosions round a destroyed part or body, from its hit centre.
constexpr std::array<Offset, 5> kWreckBurst{{
    {-320, -320}, {-520, -650}, {-520, 10}, {-120, -650}, {-120, 10}}};
// Three large explosions round each part still alive when the body goes.
constexpr std::array<Offset, 3> kPartGoesWithBody{{{-320, -320}, {-120, 10}, {-120, -650}}};
// The stage-2 body leaves wreckage on the ground.
constexpr std::array<Offset, 9> kBodyRubble{{{-170, -190},
                                             {-310, 70},
                                             {-290, -430},
                                             {50, -500},
                                             {100, 130},
                                             {430, 410},
                                             {430, -910},
                                             {-650, 290},
                                             {-620, -470}}};

// The end-of-stage bursts, at fixed places on the screen, not round the boss.
struct BurstExplosion {
    int size;
    int x, y;
};
struct EndOfStageBurst {
    int frame;  // stageEndFrames on which it goes off
    std::array<BurstExplosion, 3> explosions;
    Sound sound;
};
// frame  explosions (size, x, y)                                        sound
constexpr std::array<EndOfStageBurst, 5> kEndOfStageBursts{{
    {4, {{{2, 2200, 1000}, {2, 2000, 800}, {2, 2500, 1400}}}, Sound::Boom1},
    {6, {{{2, 2300, 750}, {2, 1850, 720}, {1, 2640, 1530}}}, Sound::Boom2},
    {8, {{{2, 2200, 1000}, {2, 1730, 660}, {1, 2710, 1620}}}, Sound::Boom1},
    {10, {{{2, 2200, 1000}, {1, 1550, 520}, {1, 2700, 1630}}}, Sound::Boom2},
    {12, {{{2, 2200, 1000}, {1, 1420, 400}, {1, 2700, 1630}}}, Sound::Boom1},
}};

// Equal frames fail too. The last burst has to come before kStageEndFrames, because endOfStageStep
// changes the mode when the count gets there.
constexpr bool burstsSorted() {
    for (std::size_t i = 1; i < kEndOfStageBursts.size(); ++i) {
        if (kEndOfStageBursts[i].frame <= kEndOfStageBursts[i - 1].frame) {
            return false;
        }
    }
    return kEndOfStageBursts.back().frame < kStageEndFrames;
}
static_assert(burstsSorted(), "bursts sorted by frame, all inside the sequence");

// Whole pixels and back: explosions are placed round the centre's pixel.
constexpr int onPixel(int tenths) { return toPixels(tenths) * 10; }

SDL_Surface* stageImage(GameState& game, int slot) {
    return game.media.stageImages[static_cast<std::size_t>(slot)];
}

// A slot with type 0 counts as gone; hit points are not looked at.
bool noPartLeft(const GameState& game) {
    for (const BossPart& part : game.parts) {
        if (part.type != 0) {
            return false;
        }
    }
    return true;
}

// Shows the flash picture once after a hit, then the normal one at least for a frame.
template <typename Target>
bool takeFlash(Target& target) {
    if (target.flashing == 0) {
        return false;
    }
    target.flashing = 0;
    target.flashCooldown = 1;
    return true;
}

void drawBody(GameState& game) {
    Boss& boss = game.boss;
    // takeFlash uses up the flash, so the body is to be drawn once a frame; a second call would
    // pick the normal picture.
    SDL_Surface* picture = stageImage(game, takeFlash(boss) ? kSlotBossBodyFlash : kSlotBossBody);
    setColourKey(picture);
    drawWhole(game.media.canvas, picture, toPixels(boss.x), toPixels(boss.y));
}

void drawSatellites(GameState& game) {
    SDL_Surface* picture = stageImage(game, kSlotSatellite);
    setColourKey(picture);
    for (Attachment& satellite : game.attachments) {
        if (satellite.type != 3) {
            continue;
        }
        // The cells stand one below another in the picture: with a cell height of 40, cell 2
        // starts at row 80.
        const int cell = satellite.nextFrame();
        drawImage(game.media.canvas, picture, 0, cell * satellite.cellHeight,
                  toPixels(satellite.x), toPixels(satellite.y), imageWidth(picture),
                  satellite.cellHeight);
    }
}

constexpr int kGunCellRows = 34;
constexpr int kPodCellRows = 72;
constexpr int kTurretRows = 35;

// The pod's six steps show its base cell between each of the other three.
constexpr int podCell(int step) { return step % 2 == 0 ? 0 : (step + 1) / 2; }

}  // namespace

// Matches one exact tick, so it has to be called on each stageTick; if that tick were skipped, no
// boss would come. Body and parts are given the same starting point.
void bossAppearance(GameState& game) {
    if (game.stage == 1 && game.stageTick == kStage1BossTick) {
        game.boss.setUp(1, kStage1BossStartX, kStage1BossStartY);
        setUpBossParts(game, 1, kStage1BossStartX, kStage1BossStartY);
    } else if (game.stage == 2 && game.stageTick == kStage2BossTick) {
        game.boss.setUpWithSatellites(2, kStage2BossStartX, kStage2BossStartY, game.attachments);
        setUpBossParts(game, 2, kStage2BossStartX, kStage2BossStartY);
    } else {
        return;
    }
    // The count starts again from the boss's arrival. Other ticks have returned above and leave it
    // running.
    game.stageTick = 0;
    game.bossActive = 1;
}

// The order matters: the body moves first, the parts then follow its new position, and the attacks
// come last, so they work from this frame's positions and not the previous ones.
void updateBoss(GameState& game) {
    Boss& boss = game.boss;
    boss.move(game.attachments);
    for (BossPart& part : game.parts) {
        if (part.hitPoints > 0) {
            part.follow(boss.x, boss.y);
        }
    }
    const int targetX = shipAimX(game.ship);
    const int targetY = shipAimY(game.ship);
    boss.attack(targetX, targetY, game.bullets);
    for (BossPart& part : game.parts) {
        // Unlike follow, this is called without a test of the hit points, so a change to
        // BossPart::attack must allow for parts that are destroyed or empty.
        part.attack(targetX, targetY, game.bullets);
    }
}

void clearBossFlashMarks(GameState& game) {
    game.boss.flashCooldown = 0;
    for (BossPart& part : game.parts) {
        part.flashCooldown = 0;
    }
}

// Does nothing until bossBodyDestroyed sets bossDefeated, then advances one frame a call. Bursts
// are matched before the count goes up: the one at 4 goes off on the call that leaves
// stageEndFrames at 5.
void endOfStageStep(GameState& game) {
    if (game.bossDefeated == 0) {
        return;
    }
    for (const EndOfStageBurst& burst : kEndOfStageBursts) {
        if (burst.frame != game.stageEndFrames) {
            continue;
        }
        for (const BurstExplosion& e : burst.explosions) {
            spawnExplosion(game, e.size, kLayerAirborne, e.x, e.y);
        }
        playSound(game.media, burst.sound);
    }
    game.stageEndFrames += 1;
    if (game.stageEndFrames >= kStageEndFrames) {
        // bossDefeated and stageEndFrames keep their values here, so they need resetting before
        // stage 2 gets back to this function, or its next call would go straight to GameOver.
        if (game.stage == 1) {
            game.stage = 2;
            game.mode = GameMode::StageLoad;
        } else {
            game.mode = GameMode::GameOver;
        }
    }
}

void bossPartDestroyed(GameState& game, int centreX, int centreY, int points) {
    const int px = onPixel(centreX);
    const int py = onPixel(centreY);
    for (const Offset& o : kWreckBurst) {
        spawnExplosion(game, kExplosionLarge, kLayerAirborne, px + o.dx, py + o.dy);
    }
    playSound(game.media, Sound::Boom2);
    // The destroyed part's type has to be 0 by the time this is called, or the last part would
    // still count and the final pattern would not start.
    if (noPartLeft(game)) {
        game.boss.enterFinalPattern();
    }
    game.ship.addScore(points);
}

// Ends the fight in one call: body, surviving parts, bullets and score are all settled here, and
// setting bossDefeated hands over to endOfStageStep.
void bossBodyDestroyed(GameState& game, int centreX, int centreY, int points) {
    const int cx = onPixel(centreX);
    const int cy = onPixel(centreY);
    for (const Offset& o : kWreckBurst) {
        spawnExplosion(game, kExplosionLarge, kLayerAirborne, cx + o.dx, cy + o.dy);
    }
    playSound(game.media, Sound::Boom2);
    // Parts still alive go down with the body, for no points.
    for (BossPart& part : game.parts) {
        // Parts without hit points are already gone or were never in use, so they set off no
        // explosions here.
        if (part.hitPoints <= 0) {
            continue;
        }
        // The centre is read before clear() resets the part.
        const int px = part.hitCentreX();
        const int py = part.hitCentreY();
        for (const Offset& o : kPartGoesWithBody) {
            spawnExplosion(game, kExplosionLarge, kLayerAirborne, px + o.dx, py + o.dy);
        }
        playSound(game.media, Sound::Boom2);
        part.clear();
    }
    // The rubble offsets are taken from the body's centre: {430, -910} lands 43 pixels to the
    // right of it and 91 above.
    if (game.stage == 2) {
        for (const Offset& o : kBodyRubble) {
            spawnRubble(game, cx + o.dx, cy + o.dy);
        }
    }
    // Shots already in flight go with the boss, so none of them can hit the ship during the end
    // sequence.
    game.bullets.clearAll();
    game.ship.addScore(points);
    game.bossDefeated = 1;
}

// Later pictures cover earlier ones: the satellites lie lowest, the body over them and the turrets
// on top.
void drawBossGroundPass(GameState& game) {
    if (game.boss.kind == 2) {
        drawSatellites(game);
        drawBody(game);
    }
    SDL_Surface* normal = stageImage(game, kSlotGunOrTurret);
    SDL_Surface* flash = stageImage(game, kSlotGunOrTurretFlash);
    for (BossPart& part : game.parts) {
        // Skipped before takeFlash, so a part of another type keeps its flash for the airborne
        // pass.
        if (part.type != 201) {
            continue;
        }
        SDL_Surface* picture = takeFlash(part) ? flash : normal;
        setColourKey(picture);
        drawImage(game.media.canvas, picture, 0, 0, toPixels(part.x), toPixels(part.y),
                  imageWidth(picture), kTurretRows);
    }
}

void drawBossAirbornePass(GameState& game) {
    if (game.boss.kind == 1) {
        drawBody(game);
    }
    for (BossPart& part : game.parts) {
        // Takes the flash of each part before looking at its type, the ground turrets included.
        // The ground pass therefore has to run first in a frame, or a hit turret would lose its
        // flash undrawn.
        const bool flash = takeFlash(part);
        if (part.type == 101) {
            SDL_Surface* picture = stageImage(game, flash ? kSlotGunOrTurretFlash : kSlotGunOrTurret);
            setColourKey(picture);
            drawFrame(game.media.canvas, picture, part.frame, kGunCellRows, toPixels(part.x),
                      toPixels(part.y));
        } else if (part.type == 102) {
            SDL_Surface* picture = stageImage(game, flash ? kSlotPodFlash : kSlotPod);
            setColourKey(picture);
            // Steps 0 to 5 give cells 0, 1, 0, 2, 0, 3.
            drawFrame(game.media.canvas, picture, podCell(part.nextFrame()), kPodCellRows,
                      toPixels(part.x), toPixels(part.y));
        }
    }
}

}  // namespace arcwing
