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
class ScoreSender;

// The monotonic clock, in nanoseconds.
std::int64_t monotonicNow();

// --write-settings: a commented file of the current settings for the player to edit. An
// existing file is the player's own and is never replaced by this. The exit status.
int writeSettingsFile(const StartingSettings& start);

// Enters the data folder, checks every picture and sound, starts the game, and checks that
// SDL reached a display; 0, or the exit status (the reason on standard error).
// buildTreeData: the build tree's data folder relative to the program's own.
int startDesktopGame(const CommandLine& line, GameState& game, const char* buildTreeData);

// A display gone (the X server ended) quits from inside Xlib: the session's cabinet quits
// first, keeping what the player has (and the sender, when there is one, writes the games
// just kept into the outbox).
void quitOnLostDisplay(ArcadeSession& session, ScoreSender* sender = nullptr);

// Ends the session, then closes the window, the game's pictures and sounds, and SDL. When the
// disk work left is stuck (a slow disk, another window's lock), what could be kept is kept and
// the program ends at once: waiting longer would only keep the player from quitting. The
// sender, when there is one, writes the games just kept into the outbox before a logout waiting
// on the game is told it may go on.
void shutDown(GameState& game, DesktopScreen& screen, ArcadeSession& session,
              ScoreSender* sender = nullptr);

// With ARCWING_FRAME_LOG=path set, the time each frame starts (monotonic clock, nanoseconds)
// goes to that file, one line per frame, so the pacing can be measured; with
// ARCWING_PRESENT_LOG=path, each present's start and return, one line per present. The file's
// buffer is set up once; writing a line allocates nothing.
class FrameLog {
  public:
    explicit FrameLog(const char* variable);
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    void frameStarts() {
        write(monotonicNow());
        lines_ += 1;
    }
    void presented(std::int64_t start, std::int64_t end) { write(start, end); }
    bool enabled() const { return file_ != nullptr; }
    std::int64_t lines() const { return lines_; }

  private:
    void write(std::int64_t time, std::int64_t more = -1);

    static constexpr std::size_t kBufferBytes = 1 << 16;
    std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kBufferBytes);
    FILE* file_ = nullptr;
    std::int64_t lines_ = 0;
};

// With vsync the display paces the game: DisplayPacing says when to present and how many game
// frames go before it (docs/pacing.md). Each game frame reads the input just
// before it runs and records its own button events, so a recording is the same whatever the
// display. Without vsync, or when the presents turn out not to wait for a refresh, the 60 Hz
// clock paces one frame per present. The picture is shown when the pacing says, a new frame or
// not: the presents that wait are what it times the display's refreshes by.
class PresentPacing {
  public:
    PresentPacing(const DesktopScreen& screen, FrameLog& presentLog)
        : screen_(screen),
          presentLog_(presentLog),
          pacing_(screen.refreshRate(), DisplayPacing::Presents::AsPaced),
          vsync_(screen.vsync()),
          displayPaced_(vsync_) {}

    // Waits for the time to present, then says how many game frames run before it.
    int framesToRun();
    // Each window event: on another display, perhaps another refresh rate, learnt afresh.
    void event(const SDL_Event& event);
    // Shows the screen, then waits for the clock or learns from the display. tag: as
    // DesktopScreen::show's.
    void present(DesktopScreen& screen, std::int64_t tag = -1);

  private:
    const DesktopScreen& screen_;
    FrameLog& presentLog_;
    DisplayPacing pacing_;
    bool vsync_;  // the screen's, as last seen: the options screen may turn it on or off
    bool displayPaced_;
    FramePacer pacer_;
};

}  // namespace arcwing
