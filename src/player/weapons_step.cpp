// Placeholder until this piece of the game is written.
#include "player/weapons.h"
#include "shell/game_state.h"

namespace arcwing {

void drawWeapons(GameState&) {}
void moveShotsAndMissiles(GameState&) {}
void fireStep(GameState&) {}
void bombStep(GameState&) {}
}  // namespace arcwing
