// Placeholder until this piece of the game is written.
#include "bullet/bullet_pool.h"
#include "shell/game_state.h"

namespace arcwing {

void drawBullets(GameState&) {}
}  // namespace arcwing
