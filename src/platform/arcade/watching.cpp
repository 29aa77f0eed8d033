// Watching a recording.
#include "platform/arcade/watching.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/player_files.h"
#include "shell/game_loop.h"
#include "shell/game_state.h"

namespace arcwing {
namespace {

// Without a length line (a run cut short), the watch ends once the last event has been fed
// and the game has been back on its title this long.
inline constexpr long kTitleHoldFrames = 120;

// Pairs one key with one action. Several keys may share an action, but a key should appear once,
// since watchKeyFor stops at the first match.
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

// Fills out only after the file has been read and parsed; on failure it is unchanged and error
// names the file. A missing file is an error here too.
bool readWatchScript(const std::string& path, WatchScript& out, std::string& error) {
    std::string text, problem;
    if (readWholeFile(path, text, problem) != ReadOutcome::Read) {
        error = path + ": cannot be read" + (problem.empty() ? "" : " (" + problem + ")");
        return false;
    }
    std::istringstream in(text);
    ScriptParseResult parsed = parseInputScript(in);
    if (!parsed.ok()) {
        error = path + ": " + parsed.error;
        return false;
    }
    out.events = std::move(parsed.events);
    // A negative length means no length line was found, which makes Watcher::finished judge by the
    // events and the title screen instead.
    out.frames = -1;
    const std::string marker = "# frames: ";
    for (std::size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + 1)) {
        // The marker counts only at the start of a line, and a later one overrides an earlier one.
        if (at == 0 || text[at - 1] == '\n') {
            out.frames = std::strtol(text.c_str() + at + marker.size(), nullptr, 10);
        }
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
    : game_(game), feed_(std::move(script.events)), length_(script.frames) {}

void Watcher::runOne() {
    // Events for this frame must be in the input before the game runs it. frame_ is raised
    // afterwards, so it always equals the number of frames already run.
    feed_.feed(frame_, game_.input);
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
    // The hold is counted from the last event: if that was at frame 500, the watch ends at frame_
    // 621 at the earliest, and later if the game is not on its title by then.
    return feed_.exhausted() && game_.mode == GameMode::Title &&
           frame_ > feed_.lastFrame() + kTitleHoldFrames;
}

void Watcher::skipTo(long frame) {
    Media& media = game_.media;
    // Remembered so that a game running without audio does not have it switched on after the skip.
    const bool audio = media.audioOpen;
    media.audioOpen = false;
    media.canvas.copyPixels = false;
    // Skipping only goes forward; a target at or before frame_ runs nothing.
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
        // finished is asked before each step, so fast-forward cannot run past the end in the
        // middle of a batch.
        for (int i = 0; i < (fast_ ? kFastForward : 1) && !finished(); ++i) {
            runOne();
        }
    }
    // Checked while paused as well, so the End key works during a pause.
    return !finished();
}

}  // namespace arcwing
