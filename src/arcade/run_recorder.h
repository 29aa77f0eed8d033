// Every run of the desktop game kept as a recording: each button event the game is fed, from
// the program's start to its quit, so that the headless runner (or the window, watching) plays
// the whole run again exactly. One file per run in the replays folder, named by the date and
// time the run began and a counter, so the names sort in the order the runs were made.
//
// The recorder keeps its own buffer and writes whole lines only, at least once a second of
// play and at every game over, so a crash at any moment leaves a file that reads to within a
// second of it and holds every finished game. Forcing the file to the disk (slow) is left to
// the disk worker's thread, every few seconds of play and at every game over, so a power cut
// loses at most those seconds. While the file is open it holds a lock, so another window's
// pruning leaves it alone.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace arcwing {

class DiskWorker;

class RunRecorder {
  public:
    // The replays folder, the time the run began and the game's version for the header. The
    // worker, when given, forces the file to the disk off the frame loop.
    RunRecorder(std::string folder, std::time_t began, std::string version,
                DiskWorker* worker = nullptr);
    ~RunRecorder();
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // Creates the folder if needed; returns a warning when it cannot be written, after which
    // the recorder keeps nothing and the game plays on.
    std::string prepare();

    // One button event fed to the game before frame `frame` runs.
    void event(long frame, int button, bool down);
    // A game began on this frame: the first one creates the file (a run with no game is
    // not kept) and writes every event so far.
    void gameBegan(long frame);
    // A game ended: its score goes into the run's best, and everything so far is written and
    // (soon) on the disk.
    enum class Ending {
        Over,             // game over
        Abandoned,        // left for the title during play
        QuitInCountdown,  // the program quit during the continue countdown
    };
    void gameEnded(long frame, long score, Ending how = Ending::Over);
    // The frame has run: the lines of the last second are written out.
    void frameDone(long frame);
    // The program quits after `frames` frames, leaving the game in the state with this
    // fingerprint: the last events and both are written, and the file is closed (and forced
    // to the disk by the worker, when there is one).
    void finish(long frames, std::uint64_t stateHash);

    // The file holds every event so far (false before the first game, and for good once a
    // write failed).
    bool recording() const { return fd_ >= 0; }
    // The file's name inside the folder; empty until the first game began.
    const std::string& fileName() const { return fileName_; }
    const std::string& folder() const { return folder_; }
    long bestScore() const { return best_; }
    // Games the file holds the beginning of, so far: the one playing (or last played) is
    // this one of the recording's games, counted from 1.
    int games() const { return games_; }
    // Problems met since the last call (at most one: after a failed write, recording stops).
    std::vector<std::string> takeWarnings();

  private:
    void createFile();
    void writeEvent(long frame, int button, bool down);
    // Adds a line to the buffer (writing the buffer out first when it is full).
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes the buffer's lines to the file.
    void push();
    void syncToDisk(bool now);
    void fail(const std::string& what);

    struct Pending {
        long frame;
        int button;
        bool down;
    };
    std::string folder_;
    std::time_t began_;
    std::string version_;
    DiskWorker* worker_;
    bool enabled_ = true;
    std::vector<Pending> pending_;  // events before the first game
    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;  // whole lines not yet written
    std::size_t used_ = 0;
    std::size_t written_ = 0;  // bytes in the file
    long lastPush_ = 0;        // frame of the last write
    long lastSync_ = 0;        // frame of the last forcing to the disk
    std::string fileName_;
    long bestOffset_ = 0;  // where the header's best score is written, in bytes
    long best_ = 0;
    int games_ = 0;
    std::vector<std::string> warnings_;
};

// Local date and time in the forms the replays and the score table use.
std::string runFileStem(std::time_t when);   // "2026-12-15_20-01-02" (a counter follows)
std::string calendarDate(std::time_t when);  // "2026-12-15"

// Whether a file name is one of the recorder's (so pruning leaves the player's own files alone).
bool isRecordedRunName(const std::string& name);

// A file in the replays folder, as pruning sees it.
struct RunFile {
    std::string name;
    long long written = 0;  // when the file was last written, seconds since the epoch
    bool inUse = false;     // a game is still writing it
};

// Of the recorded runs among files, the ones to delete so that at most `limit` remain, never
// one in `kept` (runs a score names) nor one a game is still writing. Oldest first by when
// the file was last written (the clock in its name may have been wrong, or in another time
// zone); a time later than `now` came from a clock since put back, and counts as oldest.
// Equal times go by the time in the name and its counter (an older version's "-2" and "-10"
// are numbers).
std::vector<std::string> runsToPrune(std::vector<RunFile> files, const std::set<std::string>& kept,
                                     std::size_t limit, long long now);

// Lists the folder and deletes what runsToPrune picks (now: the clock); returns how many
// were deleted.
int pruneRuns(const std::string& folder, const std::set<std::string>& kept, std::size_t limit);

}  // namespace arcwing
