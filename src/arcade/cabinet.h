// The arcade around the live game: every button event it is fed goes into the run's
// recording; after a game over a score that enters the table asks for initials; on an idle
// title the attract mode shows a demonstration game and the table. The live game runs every
// frame whatever the window shows, and is fed exactly the events the recording holds, so the
// recording replays the run exactly, attract interludes or not.
#pragma once

#include <SDL_surface.h>

#include <array>
#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "arcade/arcade_screens.h"
#include "arcade/attract.h"
#include "arcade/disk_worker.h"
#include "arcade/front_end_rules.h"
#include "arcade/initials_entry.h"
#include "arcade/run_recorder.h"
#include "arcade/score_table.h"
#include "arcade/second_game.h"
#include "shell/game_state.h"
#include "shell/input.h"

namespace arcwing {

// A finished game's score kept in the table with its initials: the recording that holds it,
// by its whole path, and which game of that recording it is (from 1).
struct KeptScore {
    std::string recordingPath;
    int game = 0;
    std::string initials;
    long score = 0;
};

struct CabinetOptions {
    std::string replaysFolder;  // empty: runs are not recorded
    std::string scoresPath;     // empty: the table lives only as long as the program
    std::time_t began = 0;      // the run's start: names its recording, dates its scores
    std::string version = "0";
    int idleFrames = AttractSequencer::kIdleFrames;  // 0: no attract mode
    std::size_t keptRuns = 100;                      // recordings kept besides high scores
    // Told of each score kept with its initials whose game the recording holds, so the
    // front-end may send it on (to an online table). Called on the game's thread: it returns
    // at once, and changes nothing of the game.
    std::function<void(const KeptScore&)> scoreKept;
};

// The last game that ended in a game over, for a front-end that offers its score elsewhere
// (the page sends it to a score service with the run's recording).
struct FinishedGame {
    int game = 0;  // which of the recording's games, from 1; 0: none yet, or not recorded
    long score = 0;
    long endFrame = 0;              // the frame of its game over
    bool awaitingInitials = false;  // its score entered the table; the initials are not in yet
    std::string initials;           // as the table keeps them; empty when it did not enter
};

class Cabinet {
  public:
    Cabinet(GameState& live, CabinetOptions options);
    ~Cabinet();
    Cabinet(const Cabinet&) = delete;
    Cabinet& operator=(const Cabinet&) = delete;

    // Reads the table, readies the recording folder and loads the screens' pictures (the
    // working directory is the asset folder). Returns the warnings for standard error.
    std::vector<std::string> open();

    // A console button event for the coming frame.
    void button(int button, bool down);

    // Runs the live game's frame and the screens around it; returns the picture to show.
    SDL_Surface* frame();

    // The program quits, however it was asked to (the window closed, a signal, a lost
    // display, Escape on the title): a score waiting for its initials is kept with the letters
    // shown, a game in its continue countdown ends there with its score, the disk work is
    // finished and the recording is closed. The disk gets a few seconds at most: a score still
    // not saved then goes to the side file the next start merges. False when work was left
    // unfinished (the program should then exit at once; the warnings say what).
    bool quit();

    // Scores of this session the table on the disk does not hold yet (a full disk, a locked
    // or unreadable table); each later save tries them again.
    int unsavedScores() const { return saved_.unsavedCount; }

    // Warnings met while running (a failed save or write), for standard error.
    std::vector<std::string> takeWarnings();

    long frames() const { return frame_; }
    const RunRecorder& recorder() const { return recorder_; }
    const ScoreTable& table() const { return table_; }
    AttractScreen attractScreen() const { return attract_.screen(); }
    bool enteringInitials() const { return entering_; }
    const FinishedGame& lastGameOver() const { return lastGame_; }
    // Which of the arcade's screens covers the live game (the desktop's keys follow it).
    ArcadeOverlay overlay() const;

  private:
    void route(int button, bool down);
    void feedLive(int button, bool down);
    void afterLiveFrame(GameMode before);
    // A game over with this score: one that enters the table is kept at once with "..."
    // and waits for its initials (true: it entered).
    bool scoreGame(long score);
    void beginEntry();
    void finishEntry();
    // Puts the pending score in the table with these initials and saves it; the table is
    // shown for a while.
    void keepScore(const std::string& initials);
    // Saves the entry into the table on the disk, on the disk worker's thread.
    void saveScore(const ScoreEntry& entry);
    // Takes the table as the last save left it on the disk (with other windows' scores).
    void adoptSavedTable();
    SDL_Surface* compose();

    // The table as saved by the disk worker, handed to the frame loop, and the scores the
    // worker could not save yet.
    struct SavedTable {
        std::mutex mutex;
        std::atomic<bool> fresh{false};
        ScoreTable table;
        long save = 0;  // which save it came from
        std::vector<ScoreEntry> unsaved;
        std::atomic<int> unsavedCount{0};
    };

    GameState& live_;
    CabinetOptions options_;
    SavedTable saved_;
    // After what their jobs use, so they finish them first. The table's saves have a thread
    // of their own, so a score never waits behind a recording forced to a slow disk.
    DiskWorker scoreWorker_;
    DiskWorker recordingWorker_;
    RunRecorder recorder_;
    ScoreTable table_;
    bool mayWriteScores_ = true;
    bool tableClean_ = true;  // read whole and good at start: old runs may be pruned
    long saves_ = 0;          // saves asked of the worker
    AttractSequencer attract_;
    InitialsEntry entry_;
    ArcadeScreens screens_;
    bool screensReady_ = false;
    SecondGame demo_;
    bool demoReady_ = false;
    std::vector<ScriptEvent> demoScript_;
    SDL_Surface* overlay_ = nullptr;  // the picture of every screen but the live game's
    Canvas overlayCanvas_;

    long frame_ = 0;         // live frames run so far
    long gameBegan_ = 0;     // frame the current game began on
    int gamesRecorded_ = 0;  // games the recording holds the beginning of
    int pendingGame_ = 0;    // which of them made the pending score
    bool pendingEntry_ = false;
    ScoreEntry pending_;  // the last game's score that entered the table
    FinishedGame lastGame_;
    int pendingPlace_ = -1;
    bool entering_ = false;
    int highlight_ = -1;       // the newest entry's place while the table shows it
    int tableAfterEntry_ = 0;  // frames left of the table shown after an entry
    std::array<bool, kButtonCount> swallowed_{};  // pressed into the initials entry
    std::array<bool, kButtonCount> pressedThisFrame_{};
    std::array<bool, kButtonCount> releaseNextFrame_{};
    std::vector<std::string> warnings_;
};

}  // namespace arcwing
