// The ship on the screen with its shield, and the ship's destruction.
#include "effects/effects.h"
#include "gfx/draw.h"
#include "player/ship.h"
#include "shell/game_state.h"

namespace arcwing {
namespace {

inline constexpr int kShipCellHeight = 30;    // pixels
inline constexpr int kShieldCellHeight = 40;  // pixels
inline constexpr int kShieldCells = 6;
// The shield picture sits a little up and left of the ship's picture, in pixels.
inline constexpr int kShieldOffsetX = -1, kShieldOffsetY = -5;
// The burst is centred on the ship's vulnerable square: its middle, in pixels from the
// picture's corner, less half the large explosion (32 pixels).
inline constexpr int kBurstCentreX = 19, kBurstCentreY = 15;
inline constexpr int kBurstHalf = 320;  // tenths of a pixel

}  // namespace

void drawShip(GameState& game) {
    PlayerShip& ship = game.ship;
    if (game.playerDown != 0 || ship.lives <= 0) {
        return;
    }
    Canvas& canvas = game.media.canvas;
    const int px = toPixels(ship.x);
    const int py = toPixels(ship.y);

    const int cell = ship.nextAnimFrame();
    SDL_Surface* shipImage = game.media.image(Image::Ship);
    setColourKey(shipImage);
    drawFrame(canvas, shipImage, cell, kShipCellHeight, px, py);

    // The shield wears off only in frames in which it is seen.
    if (ship.shieldOn != 0) {
        SDL_Surface* shieldImage = game.media.image(Image::Shield);
        setColourKey(shieldImage);
        drawFrame(canvas, shieldImage, game.shieldFrame, kShieldCellHeight, px + kShieldOffsetX,
                  py + kShieldOffsetY);
        game.shieldFrame = (game.shieldFrame + 1) % kShieldCells;
        ship.shieldStep();
    }
}

void destroyShip(GameState& game) {
    const int px = toPixels(game.ship.x);
    const int py = toPixels(game.ship.y);
    spawnExplosion(game, kExplosionLarge, kLayerAirborne, (px + kBurstCentreX) * 10 - kBurstHalf,
                   (py + kBurstCentreY) * 10 - kBurstHalf);
    game.bullets.clearAll();
    game.ship.loseLife();
    playSound(game.media, Sound::Boom2);
    if (game.ship.lives < 1) {
        game.continueActive = 1;  // the last ship: the continue countdown starts
    }
    game.playerDown = 1;
}

}  // namespace arcwing
