// Watching a recorded run in the window: the recording is fed to the game as the headless
// runner feeds it, at the real speed, with the game's sound; a key fast-forwards, another
// pauses, Escape ends it.
#pragma once

#include <SDL_keycode.h>

#include <string>
#include <vector>

#include "record/input_script.h"

namespace arcwing {

struct GameState;

// A recording checked from end to end before any window opens; the watch then reads it again
// as it plays, so however long the run, little of it is in memory.
struct WatchScript {
    std::string path;
    long frames = -1;     // the run's length from its "# frames: N" line; -1 when it has none
    long lastFrame = -1;  // the frame of the last event; -1 without events
    std::string warning;  // a cut-off last line left out, named ("FILE: line N ...")
};

// Reads a recording through. False with "FILE: line N: what" (or why it cannot be read) in
// error.
bool readWatchScript(const std::string& path, WatchScript& out, std::string& error);

enum class WatchKey { None, FastForward, Pause, End };
// What a key does while watching.
WatchKey watchKeyFor(SDL_Keycode key);

class Watcher {
  public:
    static constexpr int kFastForward = 4;  // frames per shown frame while fast-forwarding

    Watcher(GameState& game, WatchScript script);

    // Runs up to `frame` without drawing or sound (to the start of a chosen game).
    void skipTo(long frame);

    void key(WatchKey key);

    // One shown frame: none while paused, several while fast-forwarding. False once the
    // recording has been played to its end.
    bool frame();

    bool paused() const { return paused_; }
    bool fastForward() const { return fast_; }
    long frames() const { return frame_; }

  private:
    bool finished() const;
    void runOne();

    GameState& game_;
    RecordingReader reader_;
    ScriptEvent next_;
    bool haveNext_ = false;
    long length_;
    long lastFrame_;
    long frame_ = 0;
    bool paused_ = false;
    bool fast_ = false;
    bool ended_ = false;
};

}  // namespace arcwing
