// Placeholder until this piece of the game is written.
#include "enemy/enemy.h"
#include "shell/game_state.h"

namespace arcwing {

void runStageScript(GameState&) {}
}  // namespace arcwing
