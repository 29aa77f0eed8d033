// Watching a recording.
#include "arcade/watching.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "arcade/player_files.h"
#include "shell/game_loop.h"
#include "shell/game_state.h"
#include "shell/input.h"

namespace arcwing {
namespace {

// Without a length line (a run cut short), the watch ends once the last event has been fed
// and the game has been back on its title this long.
inline constexpr long kTitleHoldFrames = 120;

struct WatchKeyRow {
    SDL_Keycode key;
    WatchKey action;
};
inline constexpr std::array<WatchKeyRow, 7> kWatchKeys{{
    {SDLK_f, WatchKey::FastForward},
    {SDLK_TAB, WatchKey::FastForward},
    {SDLK_SPACE, WatchKey::Pause},
    {SDLK_p, WatchKey::Pause},
    {SDLK_RETURN, WatchKey::Pause},
    {SDLK_ESCAPE, WatchKey::End},
    {SDLK_q, WatchKey::End},
}};

}  // namespace

// A failed open leaves out untouched, but a bad line found later leaves it partly filled, so out
// counts only when this returns true.
bool readWatchScript(const std::string& path, WatchScript& out, std::string& error) {
    RecordingReader reader;
    std::string problem;
    if (!reader.open(path, problem)) {
        error = path + ": cannot be read (" + problem + ")";
        return false;
    }
    out = WatchScript{};
    out.path = path;
    ScriptEvent event;
    while (reader.next(event)) {
        out.lastFrame = event.frame;
    }
    // next returns false at a bad line as well as at the end; error() tells the two apart.
    if (!reader.error().empty()) {
        error = path + ": " + reader.error();
        return false;
    }
    out.frames = reader.frames();
    if (!reader.warning().empty()) {
        out.warning = path + ": " + reader.warning();
    }
    return true;
}

WatchKey watchKeyFor(SDL_Keycode key) {
    for (const WatchKeyRow& row : kWatchKeys) {
        if (row.key == key) {
            return row.action;
        }
    }
    return WatchKey::None;
}

Watcher::Watcher(GameState& game, WatchScript script)
    : game_(game), length_(script.frames), lastFrame_(script.lastFrame) {
    std::string problem;
    haveNext_ = reader_.open(script.path, problem) && reader_.next(next_);
}

void Watcher::runOne() {
    // Events that are due go in before the frame runs: one marked 10 is fed when frame_ is 10,
    // ahead of the eleventh runFrame. Several due together go in one after another, in file order.
    for (; haveNext_ && next_.frame <= frame_; haveNext_ = reader_.next(next_)) {
        next_.down ? buttonDown(game_.input, next_.button) : buttonUp(game_.input, next_.button);
    }
    runFrame(game_);
    ++frame_;
    if (game_.quitRequested) {
        ended_ = true;
    }
}

bool Watcher::finished() const {
    if (ended_) {
        return true;
    }
    if (length_ >= 0) {
        return frame_ >= length_;
    }
    // The wait counts from the last event: with it at frame 500, the earliest end is at frame_
    // 621, and then only if the game is on its title.
    return !haveNext_ && game_.mode == GameMode::Title && frame_ > lastFrame_ + kTitleHoldFrames;
}

void Watcher::skipTo(long frame) {
    Media& media = game_.media;
    const bool audio = media.audioOpen;
    // The skipped frames are still run one by one, because the game's state at the target grows
    // out of them. audioOpen goes back to what it was, so a game without sound stays without.
    media.audioOpen = false;
    media.canvas.copyPixels = false;
    while (frame_ < frame && !finished()) {
        runOne();
    }
    media.canvas.copyPixels = true;
    media.audioOpen = audio;
}

void Watcher::key(WatchKey key) {
    switch (key) {
        case WatchKey::FastForward:
            fast_ = !fast_;
            break;
        case WatchKey::Pause:
            paused_ = !paused_;
            break;
        case WatchKey::End:
            ended_ = true;
            break;
        case WatchKey::None:
            break;
    }
}

bool Watcher::frame() {
    if (!paused_) {
        // finished() is asked before each frame, so fast-forward cannot overrun: with a length of
        // 2001 and frame_ at 2000, one frame runs, not four.
        for (int i = 0; i < (fast_ ? kFastForward : 1) && !finished(); ++i) {
            runOne();
        }
    }
    // Asked while paused too, so End works during a pause.
    return !finished();
}

}  // namespace arcwing
