// A built-in player for headless runs: it reads the game each frame and presses buttons as a
// person at the cabinet would. It is deterministic, so a run with it is a replay like any
// other: same frames, same presses.
#pragma once

#include <array>
#include <vector>

#include "shell/game_state.h"

namespace arcwing {

struct AutopilotAction {
    int button;  // 0..18
    bool down;   // true: pressed, false: released
};

class Autopilot {
  public:
    // Called once per frame before the frame runs; appends the button events to feed now.
    void step(const GameState& game, std::vector<AutopilotAction>& out);

    // True once a game has ended and the title screen is back: the autopilot stops there.
    bool finished() const { return finished_; }

  private:
    void set(int button, bool down, std::vector<AutopilotAction>& out);
    void releaseAll(std::vector<AutopilotAction>& out);
    void play(const GameState& game, std::vector<AutopilotAction>& out);
    void fly(const GameState& game, std::vector<AutopilotAction>& out);

    std::array<bool, kButtonCount> down_{};  // what the autopilot is holding
    bool sawGameOver_ = false;
    bool finished_ = false;
};

}  // namespace arcwing
