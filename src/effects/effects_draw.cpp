// Drawing and drifting of the effects. Sparks and explosions animate as they are drawn and
// hold still on their cell while the continue countdown runs; rubble keeps cycling its
// picture even then, but only drifts in the update step.
#include <array>

#include "effects/effects.h"
#include "gfx/draw.h"
#include "shell/game_state.h"

namespace arcwing {
namespace {

inline constexpr int kSparkCell = 12;  // pixels, square
inline constexpr int kRubbleCellWidth = 35, kRubbleCellHeight = 38;
inline constexpr int kExplosionSheetRows = 4;  // sheets are read down each column

// Explosion pictures by size.
struct ExplosionLook {
    int size;     // the explosion's size code
    Image image;  // 4 x 4 sheet of square cells
    int cell;     // pixels
};
// clang-format off
inline constexpr std::array<ExplosionLook, 2> kExplosionLooks{{
    // size            image          cell
    { kExplosionSmall, Image::Boom1,  32 },  // small fireball
    { kExplosionLarge, Image::Boom2,  64 },  // large fireball
}};
// clang-format on
static_assert(kExplosionLooks[0].size == 1 && kExplosionLooks[1].size == 2,
              "rows are looked up by size - 1");

}  // namespace

void drawRubble(GameState& game) {
    SDL_Surface* image = game.media.image(Image::Rubble);
    setColourKey(image);
    for (Rubble& piece : game.rubble) {
        if (piece.active != 0) {
            const int cell = piece.nextCell();
            drawImage(game.media.canvas, image, 0, kRubbleCellHeight * cell, toPixels(piece.x),
                      toPixels(piece.y), kRubbleCellWidth, kRubbleCellHeight);
        }
    }
}

void drawEffects(GameState& game, int layer) {
    Canvas& canvas = game.media.canvas;
    const bool frozen = game.continueActive != 0;

    SDL_Surface* sparkImage = game.media.image(Image::Spark);
    setColourKey(sparkImage);
    for (Spark& spark : game.sparks) {
        if (spark.active != 0 && spark.layer == layer) {
            drawImage(canvas, sparkImage, 0, kSparkCell * spark.frame, toPixels(spark.x),
                      toPixels(spark.y), kSparkCell, kSparkCell);
            if (!frozen) {
                spark.step();
            }
        }
    }

    for (const ExplosionLook& look : kExplosionLooks) {
        setColourKey(game.media.image(look.image));
    }
    for (Explosion& explosion : game.explosions) {
        if (explosion.layer != layer ||
            (explosion.size != kExplosionSmall && explosion.size != kExplosionLarge)) {
            continue;
        }
        const ExplosionLook& look = kExplosionLooks[explosion.size - 1];
        const int column = divideDown(explosion.frame, kExplosionSheetRows);
        const int row = explosion.frame % kExplosionSheetRows;
        drawImage(canvas, game.media.image(look.image), look.cell * column, look.cell * row,
                  toPixels(explosion.x), toPixels(explosion.y), look.cell, look.cell);
        if (!frozen) {
            explosion.step();
        }
    }
}

void moveRubble(GameState& game) {
    for (Rubble& piece : game.rubble) {
        piece.update();
    }
}

}  // namespace arcwing
