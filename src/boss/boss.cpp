// Placeholder until this piece of the game is written.
#include "boss/boss.h"
#include "shell/game_state.h"

namespace arcwing {

void bossAppearance(GameState&) {}
void drawBossGroundPass(GameState&) {}
void drawBossAirbornePass(GameState&) {}
void updateBoss(GameState&) {}
void clearBossFlashMarks(GameState&) {}
void endOfStageStep(GameState&) {}
}  // namespace arcwing
