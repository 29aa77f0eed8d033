// The main loop's frame: one pass runs the current mode for one frame, hands the volume to
// the mixer after a play frame and presents the picture.
#pragma once

namespace arcwing {

struct GameState;

// One frame, after the host has fed this frame's button events into game.input.
void runFrame(GameState& game);

// The four modes' frames, for tests that drive one mode directly.
void titleFrame(GameState& game);
void stageLoadFrame(GameState& game);
void playFrame(GameState& game);
void gameOverFrame(GameState& game);

}  // namespace arcwing
