// Enemy bullets on the screen: one cell of the bullet strip per flying bullet.
#include "bullet/bullet_pool.h"
#include "gfx/draw.h"
#include "shell/game_state.h"

namespace arcwing {

void drawBullets(GameState& game) {
    SDL_Surface* image = game.media.image(Image::EnemyBullet);
    setColourKey(image);
    for (const EnemyBullet& bullet : game.bullets.slots) {
        if (bullet.active != 0) {
            drawFrame(game.media.canvas, image, bullet.kind, kBulletCell, toPixels(bullet.x),
                      toPixels(bullet.y));
        }
    }
}

}  // namespace arcwing
