// Placeholder until this piece of the game is written.
#include "player/collisions.h"
#include "shell/game_state.h"

namespace arcwing {

void scriptPhaseCollisions(GameState&) {}
void bulletsAgainstShip(GameState&) {}
}  // namespace arcwing
