// The desktop program's start and end around its loop: the settings file written on request,
// the game's data and window checked before any window opens, the frame log, the pacing of
// frames to the display's presents, and everything shut down in order.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "arcade/command_line.h"
#include "arcade/session.h"
#include "desktop/desktop_screen.h"
#include "desktop/display_pacing.h"
#include "desktop/frame_pacer.h"

namespace arcwing {

struct GameState;

// The monotonic clock, in nanoseconds.
std::int64_t monotonicNow();

// --write-settings: a commented file of the current settings for the player to edit. An
// existing file is the player's own and is never replaced by this. The exit status.
int writeSettingsFile(const StartingSettings& start);

// Enters the data folder, checks every picture and sound, starts the game, and checks that
// SDL reached a display; 0, or the exit status (the reason on standard error).
// buildTreeData: the build tree's data folder relative to the program's own.
int startDesktopGame(const CommandLine& line, GameState& game, const char* buildTreeData);

// Closes the window, then the game's pictures and sounds, then SDL.
void shutDown(GameState& game, DesktopScreen& screen);

// With ARCWING_FRAME_LOG=path set, the time each frame starts (monotonic clock, nanoseconds)
// goes to that file, one line per frame, so the pacing can be measured. The file's buffer is
// set up once; writing a line allocates nothing.
class FrameLog {
  public:
    FrameLog();
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    void frameStarts();

  private:
    static constexpr std::size_t kBufferBytes = 1 << 16;
    std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kBufferBytes);
    FILE* file_ = nullptr;
};

// With vsync the display paces the game: every refresh is presented, and DisplayPacing says
// how many game frames go before it (docs/pacing.md). Each game frame reads the input just
// before it runs and records its own button events, so a recording is the same whatever the
// display. Without vsync, or when the presents turn out not to wait for a refresh, the 60 Hz
// clock paces one frame per present. The picture is shown on every refresh, a new frame or
// not: the presents are what the pacing counts the display's refreshes by.
class PresentPacing {
  public:
    explicit PresentPacing(const DesktopScreen& screen)
        : screen_(screen),
          pacing_(screen.refreshRate()),
          vsync_(screen.vsync()),
          displayPaced_(vsync_) {}

    // The game frames to run before the next present.
    int framesToRun() { return displayPaced_ ? pacing_.framesToRun(monotonicNow()) : 1; }
    // Each window event: on another display, perhaps another refresh rate, learnt afresh.
    void event(const SDL_Event& event);
    // After each present: waits for the clock, or learns from the display.
    void presented();

  private:
    const DesktopScreen& screen_;
    DisplayPacing pacing_;
    bool vsync_;  // the screen's, as last seen: the options screen may turn it on or off
    bool displayPaced_;
    FramePacer pacer_;
};

}  // namespace arcwing
