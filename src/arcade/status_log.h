// With ARCWING_STATUS_LOG=path set, the desktop game writes one status line to that file
// whenever what it shows changes, and every fourth frame besides, such as
//   frame=812 mode=Play paused=0 countdown=0 credits=1 screen=live presentation=upright
//   window=480x640
// (on one line). While a recording is watched, each line also gives the frames of the
// recording run so far and the game's state hash after them ("watched=2001 state=..."), and
// a line is written for every frame shown, so the states watched can be checked against the
// headless runner's.
// Programs that drive the real window (the tests under a virtual display) wait for the line
// they expect instead of guessing with timers. It only reads what the game shows; writing a
// line allocates nothing, and each line reaches the file whole as soon as it is written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "arcade/presentation.h"
#include "arcade/screen_fit.h"
#include "shell/game_state.h"

namespace arcwing {

// What the window shows, as the status line tells it.
enum class ShownScreen { Live, Demo, Scores, Initials, Watching, Options };

struct DesktopStatus {
    GameMode mode = GameMode::Title;
    bool paused = false;
    bool countdown = false;  // the continue countdown
    int credits = 0;
    ShownScreen screen = ShownScreen::Live;
    Presentation presentation = Presentation::Upright;
    Size window{};
    long watched = -1;        // frames of the recording run so far; -1 when not watching
    std::uint64_t state = 0;  // the game's state hash, given while watching

    bool operator==(const DesktopStatus& other) const;
    bool operator!=(const DesktopStatus& other) const { return !(*this == other); }
};

const char* shownScreenName(ShownScreen screen);

class StatusLog {
  public:
    static constexpr long kHeartbeatFrames = 4;

    // Opens the file named by ARCWING_STATUS_LOG, if set (a relative name is taken from the
    // working folder at the time: the game opens it before it enters its data folder).
    StatusLog();
    ~StatusLog();
    StatusLog(const StatusLog&) = delete;
    StatusLog& operator=(const StatusLog&) = delete;

    // After frame number `frame` is shown.
    void frameShown(long frame, const DesktopStatus& status);
    // Whether a file is being written (what only the log needs is then worth working out).
    bool enabled() const { return file_ != nullptr; }

  private:
    static constexpr std::size_t kBufferBytes = 1 << 12;
    std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kBufferBytes);
    FILE* file_ = nullptr;
    DesktopStatus last_{};
    long lastFrame_ = -1;  // of the last line written; -1: none yet
};

}  // namespace arcwing
