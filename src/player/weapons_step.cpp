// The weapons in the play frame: drawing, flight, the fire step with its auto-repeat and the
// bomb step with its lock.
#include <array>

#include "gfx/draw.h"
#include "player/weapons.h"
#include "shell/game_state.h"

namespace arcwing {
namespace {

// One shot of a volley, relative to the ship's top-left; all in tenths of a pixel.
struct ShotLaunch {
    int vx, vy;
    int offsetX, offsetY;
};
// A volley fans slightly: the centre shot flies straight at 20 pixels a frame, the outer
// two a little slower and spreading.
// clang-format off
inline constexpr std::array<ShotLaunch, kVolleyShots> kVolley{{
    //  vx   vy  offX  offY
    {  200,   0,  270,   70 },  // centre
    {  180, -20,  270,   40 },  // upper
    {  180,  20,  270,  100 },  // lower
}};
// clang-format on

// One missile of a bomb; missile slot i takes row i.
struct MissileLaunch {
    int cell;  // picture: 0 rising, 1 level, 2 falling
    int vx, vy;
    int offsetX, offsetY;
};
// clang-format off
inline constexpr std::array<MissileLaunch, kMissileSlots> kBombSpread{{
    // cell  vx   vy  offX  offY
    {  0,   160, -30,  270,    0 },  // top, climbing
    {  1,   190, -10,  270,  100 },  // upper middle
    {  1,   190,  10,  270,  200 },  // lower middle
    {  2,   160,  30,  270,  300 },  // bottom, diving
}};
// clang-format on

// Source row of the blast picture for each animation step: the first cell flickers with
// the second, third and fourth in turn.
inline constexpr std::array<int, kBlastFrames> kBlastRows{0, 64, 0, 128, 0, 192};
inline constexpr int kBlastCellHeight = 64;    // pixels
inline constexpr int kMissileCellHeight = 10;  // pixels

// The press counter grows once per play frame while a button is held, so a held fire
// button comes round on the press frame and then every third frame.
bool fireOnBeat(const InputState& input, int button) {
    return input.held[button] == 1 && input.pressCount[button] % 3 == 1;
}

bool bombAlive(const GameState& game) {
    for (const Missile& missile : game.missiles) {
        if (missile.active != 0) {
            return true;
        }
    }
    for (const Blast& blast : game.blasts) {
        if (blast.timer >= 1) {
            return true;
        }
    }
    return false;
}

}  // namespace

void drawWeapons(GameState& game) {
    Canvas& canvas = game.media.canvas;

    SDL_Surface* blastImage = game.media.image(Image::Blast);
    setColourKey(blastImage);
    for (Blast& blast : game.blasts) {
        if (blast.timer > 0) {
            const int step = blast.nextFrame();
            drawImage(canvas, blastImage, 0, kBlastRows[step], toPixels(blast.x), toPixels(blast.y),
                      imageWidth(blastImage), kBlastCellHeight);
        }
    }

    SDL_Surface* missileImage = game.media.image(Image::PlayerMissile);
    setColourKey(missileImage);
    for (const Missile& missile : game.missiles) {
        if (missile.active != 0) {
            drawFrame(canvas, missileImage, missile.cell, kMissileCellHeight, toPixels(missile.x),
                      toPixels(missile.y));
        }
    }

    SDL_Surface* shotImage = game.media.image(Image::PlayerShot);
    setColourKey(shotImage);
    for (const PlayerShot& shot : game.shots) {
        if (shot.active != 0) {
            drawWhole(canvas, shotImage, toPixels(shot.x), toPixels(shot.y));
        }
    }
}

void moveShotsAndMissiles(GameState& game) {
    for (PlayerShot& shot : game.shots) {
        shot.update();
    }
    for (Missile& missile : game.missiles) {
        missile.update();
    }
}

void fireStep(GameState& game) {
    const InputState& input = game.input;
    const bool trigger = fireOnBeat(input, ButtonFire) || fireOnBeat(input, ButtonFireAlt);
    if (!trigger || game.playerDown != 0) {
        return;
    }
    const PlayerShip& ship = game.ship;
    for (const ShotLaunch& shot : kVolley) {
        game.shots.take().launch(1, shot.vx, shot.vy, ship.x + shot.offsetX, ship.y + shot.offsetY);
    }
    playSound(game.media, Sound::Shot1);
}

void bombStep(GameState& game) {
    const InputState& input = game.input;
    const bool wanted = input.held[ButtonBomb] == 1 || input.held[ButtonBombAlt] == 1;
    if (wanted && game.bombLock == 0 && game.ship.bombs >= 1 && game.playerDown == 0) {
        game.ship.useBomb();
        game.bullets.clearAll();
        const PlayerShip& ship = game.ship;
        for (int slot = 0; slot < kMissileSlots; ++slot) {
            const MissileLaunch& launch = kBombSpread[slot];
            game.missiles[slot].launch(1, launch.cell, launch.vx, launch.vy,
                                       ship.x + launch.offsetX, ship.y + launch.offsetY);
        }
        playSound(game.media, Sound::Missile);
        game.bombLock = 1;
    }
    // The next bomb waits until every missile has left or struck and every blast is over.
    if (!bombAlive(game)) {
        game.bombLock = 0;
    }
}

}  // namespace arcwing
