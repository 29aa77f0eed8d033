// Placeholder until this piece of the game is written.
#include "enemy/attachment.h"
#include "shell/game_state.h"

namespace arcwing {

void Attachment::place(int, int, int, int, int, int) {}
void Attachment::follow(int, int) {}
int Attachment::nextFrame() { return animStep; }
void drawAttachments(GameState&) {}
}  // namespace arcwing
