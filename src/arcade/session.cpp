// The arcade session every front-end drives.
#include "arcade/session.h"

#include <cstdio>

#include "arcade/data_dir.h"
#include "arcade/player_paths.h"
#include "arcade/score_table.h"
#include "shell/game_state.h"
#include "shell/state_hash.h"

namespace arcwing {

// Turns the command line and the settings file into a starting state, then drives either a Watcher
// or a Cabinet over one GameState, frame by frame. begin creates one of the two, and frame, shown
// and quit pick their path by which exists, so begin has to come before frame and shown. Button
// events gather in events_ until frame hands them to the cabinet and clears them. running_ only
// goes from true to false, whichever step ends the session.
void printWarnings(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) {
        std::fprintf(stderr, "arcwing: warning: %s\n", warning.c_str());
    }
}

StartingSettings loadStartingSettings(const CommandLine& line) {
    StartingSettings start;
    // The game enters its data folder before loading, so a settings file named on the command
    // line is held by its whole path: it must never be written into the data folder.
    start.path =
        line.settingsPath.empty() ? defaultSettingsPath() : absolutePath(line.settingsPath);
    std::vector<std::string> warnings;
    if (!start.path.empty()) {
        start.settings = loadSettings(start.path, warnings);
    }
    printWarnings(warnings);
    // The command line's values go over choice alone, while settings keeps what the file said.
    // With scale 3 in the file and 2 on the command line, choice.scale is 2 and
    // settings.screen.scale stays 3.
    start.choice = start.settings.screen;
    if (line.presentation) {
        start.choice.presentation = *line.presentation;
    }
    if (line.scale > 0) {
        start.choice.scale = line.scale;
    }
    if (line.fullscreen) {
        start.choice.fullscreen = *line.fullscreen;
    }
    if (line.vsync) {
        start.choice.vsync = *line.vsync;
    }
    return start;
}

// Settles the path and start frame first, then reads the script. The best run takes precedence
// over a path given with it. Status 1 means the score table offers no run to watch, 2 that the
// recording could not be read.
int readRecordingToWatch(const CommandLine& line, WatchChoice& out) {
    std::string& error = out.error;
    std::string path = line.watchPath;
    out.watching = !line.watchPath.empty() || line.watchBest;
    if (!out.watching) {
        return 0;
    }
    if (line.watchBest) {
        const std::string scores = scoresPath();
        // Without a known scores path the table is simply empty, which ends in the same message as
        // a table with no entries.
        const ScoreLoad load =
            scores.empty() ? ScoreLoad{} : loadScoreTable(scores, ScoreAccess::ReadOnly);
        printWarnings(load.warnings);
        if (load.table.entries().empty()) {
            error = "the high-score table is empty: no best run to watch";
            return 1;
        }
        const ScoreEntry& best = load.table.entries().front();
        if (best.run.empty()) {
            error = "the best score (" + std::to_string(best.score) + ", " + best.initials +
                    ") has no recorded run";
            return 1;
        }
        path = replaysDirectory() + "/" + best.run;
        out.startFrame = best.gameFrame;
    }
    if (!readWatchScript(path, out.script, error)) {
        return 2;
    }
    if (!out.script.warning.empty()) {
        printWarnings({out.script.warning});
    }
    return 0;
}

// Keeps references to the game and the front-end, so both must outlive the session. Nothing is
// shown or played until show and begin are called.
ArcadeSession::ArcadeSession(GameState& game, SessionFrontEnd& frontEnd,
                             const StartingSettings& start, SessionRules rules)
    : game_(game),
      frontEnd_(frontEnd),
      settingsPath_(start.path),
      choice_(start.choice),
      rules_(rules) {}

ArcadeSession::~ArcadeSession() = default;

// A failure is returned but not noted in running_, so the caller has to act on it.
bool ArcadeSession::show() {
    frontEnd_.turnDirections(choice_.presentation, events_);
    return frontEnd_.showAs(choice_);
}

void ArcadeSession::begin(WatchChoice watch, const CommandLine& line, std::time_t began,
                          const char* version) {
    if (watch.watching) {
        // Watching: the recording drives the game; the keys only steer the watching.
        watcher_ = std::make_unique<Watcher>(game_, std::move(watch.script));
        watcher_->skipTo(watch.startFrame);
        return;
    }
    CabinetOptions arcade;
    arcade.replaysFolder = replaysDirectory();
    arcade.scoresPath = scoresPath();
    arcade.began = began;
    arcade.version = version;
    // The callback is copied here, so one set after begin would not reach this cabinet.
    arcade.scoreKept = scoreKept_;
    // Seconds become frames at 60 a second: 30 gives 1800. A negative number keeps the cabinet's
    // own default.
    if (line.attractSeconds >= 0) {
        arcade.idleFrames = line.attractSeconds * 60;
    }
    cabinet_ = std::make_unique<Cabinet>(game_, arcade);
    printWarnings(cabinet_->open());
}

void ArcadeSession::watchKey(SDL_Keycode key) {
    if (watcher_) {
        watcher_->key(watchKeyFor(key));
    }
}

GameView ArcadeSession::view() const {
    GameView view = viewOf(game_);
    if (cabinet_) {
        view.overlay = cabinet_->overlay();
    }
    return view;
}

// A failed save only warns, since the choice already holds for this session. The front-end is told
// of changed files even when no path is known or the save failed.
void ArcadeSession::remember(const char* name, const char* value) {
    std::string error;
    if (!settingsPath_.empty() && !saveDisplaySetting(settingsPath_, name, value, error)) {
        std::fprintf(stderr, "arcwing: warning: the choice is not remembered: %s\n", error.c_str());
    }
    frontEnd_.filesChanged();
}

void ArcadeSession::request(DesktopRequest request) {
    switch (request) {
        case DesktopRequest::ToggleFullscreen:
            if (rules_.fullscreenToggles) {
                choice_.fullscreen = !choice_.fullscreen;
                // showAs stands first in the && so the picture is updated even when running_ is
                // already false; the second operand keeps an ended session ended.
                running_ = frontEnd_.showAs(choice_) && running_;
                remember("fullscreen", choice_.fullscreen ? "yes" : "no");
            }
            break;
        case DesktopRequest::NextPresentation:
            choice_.presentation = nextPresentation(choice_.presentation);
            frontEnd_.turnDirections(choice_.presentation, events_);
            running_ = frontEnd_.showAs(choice_) && running_;
            remember("presentation", presentationInfo(choice_.presentation).name);
            break;
        case DesktopRequest::CloseWindow:
            // The window's close button ends the game from any screen.
            running_ = running_ && !rules_.closeEnds;
            break;
        case DesktopRequest::Options:  // the front-end's own screen (PauseAndOptions)
        case DesktopRequest::None:
            break;
    }
}

bool ArcadeSession::choose(const ScreenChoice& choice) {
    // Turning the directions lets go of every held button, so it is done only when the
    // presentation really changed; a new scale alone leaves the buttons as they are.
    const bool turned = choice.presentation != choice_.presentation;
    choice_ = choice;
    if (turned) {
        frontEnd_.turnDirections(choice_.presentation, events_);
    }
    running_ = frontEnd_.showAs(choice_) && running_;
    return running_;
}

// Once running_ is false the watcher is not advanced any more, because the && stops before its
// frame call. While watching, gathered button events are discarded unused; otherwise they reach
// the cabinet in the order gathered, before its frame runs.
const SDL_Surface* ArcadeSession::frame() {
    const SDL_Surface* picture = game_.media.canvas.screen;
    if (watcher_) {
        running_ = running_ && watcher_->frame();
    } else {
        for (const ButtonEvent& e : events_) cabinet_->button(e.button, e.down);
        picture = cabinet_->frame();
        printWarnings(cabinet_->takeWarnings());
        running_ = running_ && !game_.quitRequested;
    }
    events_.clear();
    ++frames_;
    return picture;
}

// Entering initials is tested before the attract screens and so wins over them. When no case
// matches, the status keeps its default screen. The hash and frame number are filled in only for a
// watched run and only on request.
DesktopStatus ArcadeSession::shown(Size window, bool watchedState) const {
    const GameView view = viewOf(game_);
    DesktopStatus status;
    status.mode = view.mode;
    status.paused = view.paused;
    status.countdown = view.continueActive;
    status.credits = game_.credits;
    if (watcher_) {
        status.screen = ShownScreen::Watching;
        if (watchedState) {
            status.watched = watcher_->frames();
            status.state = hashGameState(game_);
        }
    } else if (cabinet_->enteringInitials()) {
        status.screen = ShownScreen::Initials;
    } else if (cabinet_->attractScreen() == AttractScreen::Demo) {
        status.screen = ShownScreen::Demo;
    } else if (cabinet_->attractScreen() == AttractScreen::Scores) {
        status.screen = ShownScreen::Scores;
    }
    status.presentation = choice_.presentation;
    // The picture as the player sees it, in pixels.
    status.window = window;
    return status;
}

// Returns true at once when there is no cabinet, as when watching or after an earlier quit that
// finished. The cabinet is destroyed only when its work is done; if that is stuck it is kept and
// the caller gets false. After a finished quit, frame and shown have no cabinet left to call.
bool ArcadeSession::quit() {
    if (!cabinet_) {
        return true;
    }
    const bool finished = cabinet_->quit();
    printWarnings(cabinet_->takeWarnings());
    if (finished) {
        cabinet_.reset();
    }
    return finished;
}

}  // namespace arcwing
