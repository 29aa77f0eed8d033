// An input script fed to a game frame by frame, as the headless runner feeds it.
#pragma once

#include <cstddef>
#include <vector>

#include "record/input_script.h"

namespace arcwing {

struct InputState;

class ScriptFeed {
  public:
    ScriptFeed() = default;
    explicit ScriptFeed(std::vector<ScriptEvent> events) : events_(std::move(events)) {}

    // Feeds every event due by `frame` (in file order) into the input.
    void feed(long frame, InputState& input);
    bool exhausted() const { return next_ >= events_.size(); }
    // Frame of the last event, or -1 without events.
    long lastFrame() const { return events_.empty() ? -1 : events_.back().frame; }
    void rewind() { next_ = 0; }

  private:
    std::vector<ScriptEvent> events_;
    std::size_t next_ = 0;
};

}  // namespace arcwing
