// A fingerprint of the game's state (not its pictures or sounds), field by field, so two runs
// can be compared frame by frame.
#pragma once

#include <cstdint>

namespace arcwing {

struct GameState;
struct Canvas;

std::uint64_t hashGameState(const GameState& game);

// A fingerprint of the screen's pixels; 0 when there is no screen.
std::uint64_t hashScreen(const Canvas& canvas);

}  // namespace arcwing
