// One frame of the game as a line of JSON, for scripts that check what happened.
#pragma once

#include <string>

namespace arcwing {

struct GameState;

std::string dumpFrame(const GameState& game, long frame);

// The short form: frame, mode, stage and the state and screen hashes.
std::string dumpHashes(const GameState& game, long frame);

}  // namespace arcwing
