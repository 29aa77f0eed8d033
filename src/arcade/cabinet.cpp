// The arcade around the live game.
#include "arcade/cabinet.h"

#include <algorithm>
#include <chrono>
#include <fstream>

#include "arcade/player_files.h"
#include "shell/assets.h"
#include "shell/game_loop.h"
#include "shell/input.h"
#include "shell/state_hash.h"

namespace arcwing {
namespace {

inline constexpr int kTableAfterEntryFrames = 8 * 60;
inline constexpr int kQuitWaitMilliseconds = 3000;  // the disk's time at quit, at most
// The game-over frame waits this long at most for its score to be saved, so the picture that
// tells the player the game is over is not shown before the score is on the disk. A save
// takes milliseconds; a busy disk's forcing can take a few hundred. The picture stands still
// for seconds anyway: the wait is not seen.
inline constexpr int kGameOverWaitMilliseconds = 1000;
inline constexpr long kStaleTemporarySeconds = 3600;

}  // namespace

Cabinet::Cabinet(GameState& live, CabinetOptions options)
    : live_(live),
      options_(std::move(options)),
      recorder_(options_.replaysFolder, options_.began, options_.version, &recordingWorker_),
      attract_(options_.idleFrames > 0 ? options_.idleFrames : 1 << 30) {}

Cabinet::~Cabinet() {
    SDL_FreeSurface(overlay_);
}

std::vector<std::string> Cabinet::open() {
    std::vector<std::string> warnings;
    if (!options_.scoresPath.empty()) {
        const std::string folder = options_.scoresPath.substr(0, options_.scoresPath.rfind('/'));
        makeFolders(folder);
        removeStaleTemporaries(followLinks(options_.scoresPath), kStaleTemporarySeconds);
        ScoreLoad load = loadScoreTable(options_.scoresPath);
        table_ = std::move(load.table);
        mayWriteScores_ = load.mayWrite;
        tableClean_ = load.clean;
        warnings.insert(warnings.end(), load.warnings.begin(), load.warnings.end());
        if (mayWriteScores_) {
            for (std::string& w : mergeUnsavedScores(options_.scoresPath, table_)) {
                warnings.push_back(std::move(w));
            }
        }
    }
    if (const std::string warning = recorder_.prepare(); !warning.empty()) {
        warnings.push_back(warning);
    }

    SDL_Surface* screen = live_.media.canvas.screen;
    const SDL_PixelFormat* f = screen->format;
    overlay_ = SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h, f->BitsPerPixel, f->Rmask,
                                    f->Gmask, f->Bmask, 0);
    overlayCanvas_.screen = overlay_;
    std::string problem;
    screensReady_ = overlay_ != nullptr && screens_.load(screenFormat(live_.media), problem);
    if (!screensReady_) {
        warnings.push_back("the high-score and attract screens are off: " + problem);
        return warnings;
    }
    std::ifstream script(kDemoScriptPath);
    ScriptParseResult parsed = parseInputScript(script);
    if (!script.is_open() || !parsed.ok()) {
        warnings.push_back(std::string("no demonstration game: ") + kDemoScriptPath +
                           (parsed.ok() ? " cannot be read" : ", " + parsed.error));
    } else {
        demoScript_ = std::move(parsed.events);
    }
    return warnings;
}

std::vector<std::string> Cabinet::takeWarnings() {
    std::vector<std::string> taken;
    taken.swap(warnings_);
    for (std::string& w : recorder_.takeWarnings()) taken.push_back(std::move(w));
    for (std::string& w : scoreWorker_.takeWarnings()) taken.push_back(std::move(w));
    for (std::string& w : recordingWorker_.takeWarnings()) taken.push_back(std::move(w));
    return taken;
}

void Cabinet::feedLive(int button, bool down) {
    down ? buttonDown(live_.input, button) : buttonUp(live_.input, button);
    recorder_.event(frame_, button, down);
}

void Cabinet::button(int button, bool down) {
    if (button < 0 || button >= kButtonCount) {
        return;
    }
    // A press and its release within one frame (a tap while the machine is busy) would
    // leave the game nothing to see: the release waits for the next frame.
    if (!down && pressedThisFrame_[button]) {
        releaseNextFrame_[button] = true;
        return;
    }
    if (down && releaseNextFrame_[button]) {
        releaseNextFrame_[button] = false;  // tapped again: it simply stays down
        return;
    }
    if (down) {
        pressedThisFrame_[button] = true;
    }
    route(button, down);
}

void Cabinet::route(int button, bool down) {
    if (down) {
        attract_.buttonPressed();
        if (tableAfterEntry_ > 0) {
            tableAfterEntry_ = 0;
            highlight_ = -1;
        }
    }
    // While initials are entered the buttons are the entry's, but a coin still buys a credit.
    if (entering_ && down && button != ButtonCoin) {
        swallowed_[button] = true;
        // Escape (the quit combination's modifier) takes the letters as they stand.
        entry_.button(button == ButtonModifier ? ButtonStart : button, true);
        return;
    }
    if (!down && swallowed_[button]) {
        swallowed_[button] = false;
        entry_.button(button, false);
        return;
    }
    feedLive(button, down);
}

void Cabinet::afterLiveFrame(GameMode before) {
    const GameMode now = live_.mode;
    const long frame = frame_ - 1;
    if (before == GameMode::Title && now == GameMode::StageLoad) {
        // A start held down since the game-over picture, with a credit in, begins the next
        // game on the title's first frame: the score is kept with the initials shown so far.
        if (pendingEntry_ || entering_) {
            const std::string initials = entering_ ? entry_.initials() : "...";
            pendingEntry_ = false;
            entering_ = false;
            keepScore(initials);
            tableAfterEntry_ = 0;
            highlight_ = -1;
        }
        gameBegan_ = frame;
        if (recorder_.fileName().empty()) {
            recorder_.gameBegan(frame);
            // The game the file was made for is its first.
            gamesRecorded_ = recorder_.fileName().empty() ? 0 : 1;
            // Old runs are pruned once a run is kept, and only when the table was read whole:
            // a damaged or unreadable table would leave its runs unprotected.
            if (!recorder_.fileName().empty() && tableClean_) {
                const std::string folder = recorder_.folder();
                const std::string scores = options_.scoresPath;
                const std::string current = recorder_.fileName();
                const std::size_t limit = options_.keptRuns;
                recordingWorker_.post([folder, scores, current, limit]() -> std::string {
                    std::set<std::string> kept{current};
                    if (scores.empty()) {
                        pruneRuns(folder, kept, limit);
                        return {};
                    }
                    const FileLock lock(scoreLockPath(scores));
                    if (!lock.held()) {
                        return "old runs are not pruned: " + lock.problem();
                    }
                    // Read again under the lock: another window may have damaged it since.
                    if (!tableReadsCleanly(scores)) {
                        return {};
                    }
                    kept.merge(runsNamedByTables(scores));
                    pruneRuns(folder, kept, limit);
                    return {};
                });
            }
        } else {
            recorder_.gameBegan(frame);
            gamesRecorded_ += 1;
        }
    }
    const bool over = before == GameMode::Play && now == GameMode::GameOver;
    const bool abandoned = before == GameMode::Play && now == GameMode::Title;
    if (over || abandoned) {
        const long score = live_.ship.score;
        // The score first: its save must not wait behind the recording's forcing to the disk.
        const bool entered = over && scoreGame(score);
        if (entered) {
            scoreWorker_.finishWithin(kGameOverWaitMilliseconds);
        }
        recorder_.gameEnded(frame, score,
                            abandoned ? RunRecorder::Ending::Abandoned : RunRecorder::Ending::Over);
        if (over) {
            lastGame_ = FinishedGame{};
            // A recording that stopped on a failed write does not hold this game.
            lastGame_.game = recorder_.recording() ? recorder_.games() : 0;
            lastGame_.score = score;
            lastGame_.endFrame = frame;
            lastGame_.awaitingInitials = entered;
        }
    }
    // The initials are asked for once the game-over picture has had its time.
    if (pendingEntry_ && now == GameMode::Title) {
        beginEntry();
    }
}

bool Cabinet::scoreGame(long score) {
    if (!screensReady_ || table_.placeFor(score) < 0) {
        return false;
    }
    pendingEntry_ = true;
    pendingPlace_ = table_.placeFor(score);
    pending_ = ScoreEntry{};
    pending_.score = score;
    pending_.initials = "...";
    pending_.date = calendarDate(std::time(nullptr));
    // A recording that stopped on a failed write does not hold this game.
    pending_.run = recorder_.recording() ? recorder_.fileName() : "";
    pending_.gameFrame = gameBegan_;
    pendingGame_ = gamesRecorded_;
    // Kept at once, before its initials: a crash during the entry loses only them.
    saveScore(pending_);
    return true;
}

void Cabinet::beginEntry() {
    pendingEntry_ = false;
    entering_ = true;
    entry_.begin(live_.turnedControls != 0);
}

void Cabinet::finishEntry() {
    entering_ = false;
    keepScore(entry_.initials());
}

void Cabinet::keepScore(const std::string& initials) {
    pending_.initials = initials;
    if (lastGame_.awaitingInitials) {
        lastGame_.awaitingInitials = false;
        lastGame_.initials = initials;
    }
    table_.remove(pending_);
    highlight_ = table_.insert(pending_);
    tableAfterEntry_ = kTableAfterEntryFrames;
    saveScore(pending_);
    if (options_.scoreKept && !pending_.run.empty() && pendingGame_ > 0) {
        options_.scoreKept(KeptScore{recorder_.folder() + "/" + pending_.run, pendingGame_,
                                     initials, pending_.score});
    }
}

void Cabinet::saveScore(const ScoreEntry& entry) {
    if (options_.scoresPath.empty() || !mayWriteScores_) {
        return;
    }
    const long save = ++saves_;
    SavedTable* saved = &saved_;
    scoreWorker_.post(
        [saved, save, path = options_.scoresPath, entry, fallback = table_]() -> std::string {
            // The scores earlier saves could not write go with this one.
            std::vector<ScoreEntry> entries;
            {
                const std::lock_guard<std::mutex> lock(saved->mutex);
                entries = saved->unsaved;
            }
            if (entry.score > 0) {
                putScoreEntry(entries, entry);
            }
            if (entries.empty()) {
                return {};
            }
            ScoreSave result = saveScoreEntries(path, entries, fallback);
            const std::lock_guard<std::mutex> lock(saved->mutex);
            if (!result.error.empty()) {
                saved->unsaved = std::move(entries);
                saved->unsavedCount = static_cast<int>(saved->unsaved.size());
                return "the high scores are not saved (tried again at the next save and at "
                       "quit): " +
                       result.error;
            }
            saved->unsaved.clear();
            saved->unsavedCount = 0;
            saved->table = std::move(result.table);
            saved->save = save;
            saved->fresh = true;
            return {};
        });
}

void Cabinet::adoptSavedTable() {
    if (!saved_.fresh) {
        return;
    }
    const std::lock_guard<std::mutex> lock(saved_.mutex);
    saved_.fresh = false;
    if (saved_.save != saves_) {
        return;  // a later save is on its way
    }
    table_ = saved_.table;
    if (highlight_ >= 0) {
        highlight_ = table_.find(pending_);
    }
}

ArcadeOverlay Cabinet::overlay() const {
    if (!screensReady_) {
        return ArcadeOverlay::None;
    }
    if (entering_) {
        return ArcadeOverlay::InitialsEntry;
    }
    if (tableAfterEntry_ > 0 || attract_.screen() != AttractScreen::Live) {
        return ArcadeOverlay::AttractOrTable;
    }
    return ArcadeOverlay::None;
}

SDL_Surface* Cabinet::frame() {
    const GameMode before = live_.mode;
    runFrame(live_);
    ++frame_;
    afterLiveFrame(before);
    recorder_.frameDone(frame_);
    adoptSavedTable();
    pressedThisFrame_.fill(false);
    for (int b = 0; b < kButtonCount; ++b) {
        if (releaseNextFrame_[b]) {
            releaseNextFrame_[b] = false;
            route(b, false);
        }
    }

    if (entering_) {
        entry_.step();
        if (entry_.done()) {
            finishEntry();
        }
    } else if (tableAfterEntry_ > 0) {
        if (--tableAfterEntry_ == 0) {
            highlight_ = -1;
        }
    }

    const bool liveIdle = live_.mode == GameMode::Title && live_.credits == 0 && !entering_ &&
                          !pendingEntry_ && tableAfterEntry_ == 0 && screensReady_;
    attract_.step(liveIdle, !demoReady_ || demo_.over());
    if (attract_.demoBegan()) {
        if (!demoScript_.empty() && !demoReady_) {
            std::string problem;
            demoReady_ =
                demo_.open(live_.media.canvas.screen, live_.media.convertToDisplay, problem);
            if (!demoReady_) {
                warnings_.push_back("no demonstration game: " + problem);
                demoScript_.clear();
            }
        }
        if (demoReady_) {
            demo_.start(demoScript_);
        }
    }
    if (attract_.screen() == AttractScreen::Demo && demoReady_) {
        demo_.step();
    }
    return compose();
}

SDL_Surface* Cabinet::compose() {
    if (!screensReady_) {
        return live_.media.canvas.screen;
    }
    if (entering_) {
        screens_.drawEntry(overlayCanvas_, entry_, pending_.score, pendingPlace_, frame_);
        return overlay_;
    }
    if (tableAfterEntry_ > 0) {
        screens_.drawTable(overlayCanvas_, table_, highlight_, unsavedScores() > 0);
        return overlay_;
    }
    switch (attract_.screen()) {
        case AttractScreen::Live:
            return live_.media.canvas.screen;
        case AttractScreen::Demo:
            // Without a demonstration game the table follows on the next frame.
            if (demoReady_) {
                SDL_BlitSurface(demo_.picture(), nullptr, overlay_, nullptr);
            } else {
                SDL_FillRect(overlay_, nullptr, 0);
            }
            screens_.drawInsertCoin(overlayCanvas_);
            return overlay_;
        case AttractScreen::Scores:
            screens_.drawTable(overlayCanvas_, table_, -1, unsavedScores() > 0);
            screens_.drawInsertCoin(overlayCanvas_);
            return overlay_;
    }
    return live_.media.canvas.screen;
}

bool Cabinet::quit() {
    // A score at the game-over picture is already kept (with "..."); one in the entry takes
    // the letters shown; a game in its continue countdown ends with the score it has, as
    // it would have at the game over the countdown leads to.
    if (entering_) {
        entering_ = false;
        keepScore(entry_.initials());
    } else if (live_.mode == GameMode::Play && live_.continueActive != 0) {
        const long score = live_.ship.score;
        scoreGame(score);
        recorder_.gameEnded(frame_ - 1, score, RunRecorder::Ending::QuitInCountdown);
    } else if (unsavedScores() > 0) {
        saveScore(ScoreEntry{});  // one more try
    }
    // The recording's last line is written now; the disk gets a few seconds in all for the
    // scores and the recording's forcing.
    recorder_.finish(frame_, hashGameState(live_));
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kQuitWaitMilliseconds);
    const auto left = [&deadline] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<long long>(0, ms.count()));
    };
    const bool scoresDone = scoreWorker_.finishWithin(left());
    const bool recordingDone = recordingWorker_.finishWithin(left());
    // What the table may still lack: the scores that failed, and the last one when its save
    // is still stuck.
    std::vector<ScoreEntry> lacking;
    {
        const std::lock_guard<std::mutex> lock(saved_.mutex);
        lacking = saved_.unsaved;
    }
    if (!scoresDone && pending_.score > 0) {
        putScoreEntry(lacking, pending_);
    }
    if (!lacking.empty() && !options_.scoresPath.empty()) {
        const std::string error = keepUnsavedScores(options_.scoresPath, lacking);
        const std::string side = unsavedScoresPath(options_.scoresPath);
        warnings_.push_back(
            error.empty()
                ? std::to_string(lacking.size()) + " score(s) not in the table are kept in " +
                      side + " for the next start"
                : std::to_string(lacking.size()) + " score(s) are not saved: " + error);
    }
    if (!scoresDone) {
        warnings_.push_back("the high-score table did not answer within " +
                            std::to_string(kQuitWaitMilliseconds / 1000) + " seconds");
    }
    if (!recordingDone) {
        warnings_.push_back("the recording " + recorder_.folder() + "/" + recorder_.fileName() +
                            " is written but may not be on the disk yet (a slow disk)");
    }
    return scoresDone && recordingDone;
}

}  // namespace arcwing
