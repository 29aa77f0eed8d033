// Placeholder until this piece of the game is written.
#include "player/ship.h"
#include "shell/game_state.h"

namespace arcwing {

void drawShip(GameState&) {}
void destroyShip(GameState& game) { game.playerDown = 1; }
}  // namespace arcwing
