// Placeholder until this piece of the game is written.
#include "effects/effects.h"
#include "shell/game_state.h"

namespace arcwing {

void drawRubble(GameState&) {}
void drawEffects(GameState&, int) {}
void moveRubble(GameState&) {}
}  // namespace arcwing
