// Placeholder until this piece of the game is written.
#include "enemy/enemy.h"
#include "shell/game_state.h"

namespace arcwing {

void drawEnemies(GameState&, int) {}
void moveEnemies(GameState&) {}
void enemiesAttack(GameState&) {}
void clearEnemyFlashMarks(GameState&) {}
}  // namespace arcwing
