// One session of the arcade as a front-end drives it, frame by frame: the cabinet (the live
// game with its recorded runs, attract mode and high-score table) or, with --watch, a recording
// watched. What every front-end does each frame lives here once: the events it gathered go to
// the cabinet or the watcher, a request to turn or enlarge the picture becomes a new choice
// (remembered in the settings file), and what is shown is reported. The front-end lends what
// only it can do (SessionFrontEnd): its picture and its keys' directions.
#pragma once

#include <SDL_keycode.h>
#include <SDL_surface.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "arcade/button_events.h"
#include "arcade/cabinet.h"
#include "arcade/command_line.h"
#include "arcade/front_end_rules.h"
#include "arcade/presentation.h"
#include "arcade/settings.h"
#include "arcade/status_log.h"
#include "arcade/watching.h"

namespace arcwing {

struct GameState;

// What the session asks of the front-end around it.
class SessionFrontEnd {
  public:
    virtual ~SessionFrontEnd() = default;
    // Shows the picture as choice says (its turn, scale, fullscreen); false when it cannot,
    // with the reason on standard error.
    virtual bool showAs(const ScreenChoice& choice) = 0;
    // The player's directions follow the picture's new turn; every button held is let go
    // into events, so none stays down under its old meaning.
    virtual void turnDirections(Presentation presentation, ButtonEvents& events) = 0;
    // A player file was written (the page hands its files to the browser's storage then).
    virtual void filesChanged() {}
};

// The settings a program starts with: the file's, and the command line's display choices
// over them for this run only (the file keeps the player's own).
struct StartingSettings {
    std::string path;  // the settings file, by its whole path; empty when none is known
    Settings settings;
    ScreenChoice choice;
};
// Reads the settings file the command line names (or the player's own), warnings on standard
// error.
StartingSettings loadStartingSettings(const CommandLine& line);

// The recording to watch and where in it to begin: --watch FILE from its first frame,
// --watch-best from the start of the game that made the best score; none without either.
struct WatchChoice {
    bool watching = false;
    WatchScript script;
    long startFrame = 0;
    std::string error;  // why it cannot be watched
};
// Reads it through before any window opens; warnings go to standard error. Returns 0, or the
// exit status with the reason in out.error.
int readRecordingToWatch(const CommandLine& line, WatchChoice& out);

// What a front-end's own keys and window may do.
struct SessionRules {
    bool fullscreenToggles = true;  // F11 is the game's (a page leaves it to the page)
    bool closeEnds = true;          // the window's close button ends the game
};

class ArcadeSession {
  public:
    ArcadeSession(GameState& game, SessionFrontEnd& frontEnd, const StartingSettings& start,
                  SessionRules rules = {});
    ~ArcadeSession();
    ArcadeSession(const ArcadeSession&) = delete;
    ArcadeSession& operator=(const ArcadeSession&) = delete;

    // Shows the picture as chosen and sets the keys' directions; false when it cannot be shown.
    bool show();

    // Each score the cabinet keeps with its initials is told to kept (set before begin).
    void onScoreKept(std::function<void(const KeptScore&)> kept) { scoreKept_ = std::move(kept); }

    // Then the recording chosen is watched, or else the cabinet is played (its recordings and
    // scores in the player's folders, dated by began).
    void begin(WatchChoice watch, const CommandLine& line, std::time_t began, const char* version);

    // The frame's events: the buttons the front-end's keys and pads press go into events();
    // a key pressed while watching steers the watching; a request is carried out.
    ButtonEvents& events() { return events_; }
    void watchKey(SDL_Keycode key);
    void request(DesktopRequest request);
    // A display choice made on the options screen (saved there): shown at once, the keys'
    // directions turned with it. False when it cannot be shown.
    bool choose(const ScreenChoice& choice);
    // What the front-end's keys decide from: the game as shown, the arcade's screen over it.
    GameView view() const;

    // One game frame with the events gathered since the last (they are then cleared): the
    // picture to show.
    const SDL_Surface* frame();
    // False once the game has ended (quit, the window closed, the recording played through).
    bool running() const { return running_; }
    // Frames run so far.
    long frames() const { return frames_; }
    // What is shown, for the status log; window: the picture's size on the display. With
    // watchedState, a watched frame's number and state hash too (hashing costs a little).
    DesktopStatus shown(Size window, bool watchedState = false) const;

    // Ends the session: the cabinet's recording and scores are finished on disk. False when
    // the disk work left is stuck (Cabinet::quit): the program should end at once.
    bool quit();

    const ScreenChoice& choice() const { return choice_; }
    Watcher* watcher() { return watcher_.get(); }
    Cabinet* cabinet() { return cabinet_.get(); }
    const Watcher* watcher() const { return watcher_.get(); }
    const GameState& game() const { return game_; }

  private:
    void remember(const char* name, const char* value);

    GameState& game_;
    SessionFrontEnd& frontEnd_;
    std::string settingsPath_;
    ScreenChoice choice_;
    SessionRules rules_;
    ButtonEvents events_;
    std::unique_ptr<Watcher> watcher_;
    std::unique_ptr<Cabinet> cabinet_;
    std::function<void(const KeptScore&)> scoreKept_;
    long frames_ = 0;
    bool running_ = true;
};

// Each warning on standard error, as "arcwing: warning: ...".
void printWarnings(const std::vector<std::string>& warnings);

}  // namespace arcwing
