// The arcade around the live game, driven as the desktop drives it: button events in, one
// frame at a time. Attract interludes and the initials entry never change what the live game
// is fed, so the recorded run replays in the headless runner to the live game's own state.
#include "arcade/cabinet.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "arcade/score_outbox.h"
#include "arcade/temp_folder.h"
#include "golden/replay_files.h"
#include "shell/assets.h"
#include "shell/startup.h"
#include "shell/state_hash.h"

namespace arcwing {
namespace {

using testing::readText;
using testing::TempFolder;
using testing::writeText;

struct Press {
    long frame;
    int button;
    bool down;
};

struct Session {
    std::vector<std::uint64_t> liveHashes;  // after each frame
    std::vector<AttractScreen> screens;
    std::vector<bool> entering;
    std::vector<int> credits;
    std::string runFile;  // the recording's path
    ScoreTable table;
    std::vector<std::string> warnings;
    FinishedGame lastGame;  // as the cabinet told it at the end
    int games = 0;          // games the recording holds the beginning of
};

std::string hex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The recording's events alone, without its comment lines.
std::string eventsOf(const std::string& path) {
    std::ifstream file(path);
    ScriptParseResult parsed = parseInputScript(file);
    EXPECT_EQ(parsed.error, "") << path;
    return formatInputScript(parsed.events);
}

// Runs a whole session of the desktop game without a window, from start-up to quit.
// `during` may press buttons of its own, given the cabinet and the frame about to run.
// `quitWhen` may end the session early (the window closed), given the cabinet and the game.
Session runSession(const std::vector<Press>& presses, long frames, int idleFrames,
                   const std::string& dataDir,
                   const std::function<void(Cabinet&, const GameState&, long)>& during = {},
                   const std::function<bool(const Cabinet&, const GameState&)>& quitWhen = {},
                   std::size_t keptRuns = 100,
                   std::function<void(const KeptScore&)> scoreKept = {}) {
    Session session;
    char here[4096];
    EXPECT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(chdir(ARCWING_ASSET_DIR), 0);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto live = std::make_unique<GameState>();
    StartupOptions startup;
    startup.presentFrames = false;
    startup.offscreenCanvas = true;
    EXPECT_EQ(startUp(*live, startup), 0);
    {
        CabinetOptions options;
        options.replaysFolder = dataDir + "/replays";
        options.scoresPath = dataDir + "/scores";
        options.began = 1'800'000'000;
        options.version = "test";
        options.idleFrames = idleFrames;
        options.keptRuns = keptRuns;
        options.scoreKept = std::move(scoreKept);
        Cabinet cabinet(*live, options);
        session.warnings = cabinet.open();
        std::size_t next = 0;
        for (long frame = 0; frame < frames; ++frame) {
            for (; next < presses.size() && presses[next].frame <= frame; ++next) {
                cabinet.button(presses[next].button, presses[next].down);
            }
            if (during) {
                during(cabinet, *live, frame);
            }
            cabinet.frame();
            session.liveHashes.push_back(hashGameState(*live));
            session.screens.push_back(cabinet.attractScreen());
            session.entering.push_back(cabinet.enteringInitials());
            session.credits.push_back(live->credits);
            if (quitWhen && quitWhen(cabinet, *live)) {
                break;
            }
        }
        cabinet.quit();
        for (std::string& w : cabinet.takeWarnings()) session.warnings.push_back(w);
        session.runFile = cabinet.recorder().fileName().empty()
                              ? ""
                              : options.replaysFolder + "/" + cabinet.recorder().fileName();
        session.table = cabinet.table();
        session.lastGame = cabinet.lastGameOver();
        session.games = cabinet.recorder().games();
    }
    releaseMedia(live->media);
    SDL_FreeSurface(live->media.canvas.screen);
    Mix_CloseAudio();
    SDL_Quit();
    EXPECT_EQ(chdir(here), 0);
    return session;
}

// The state the headless runner reaches after `frames` frames of a recording.
std::string replayedState(const std::string& path, long frames) {
    const std::string output = golden::runReplayInProcess(
        {"--input", path, "--frames", std::to_string(frames), "--logic-only", "--dump",
         std::to_string(frames - 1), "--hashes-only"});
    const std::vector<std::string> hashes = golden::stateHashes(output);
    return hashes.empty() ? output : hashes.back();
}

void tap(std::vector<Press>& presses, long frame, int button, int length = 4) {
    presses.push_back({frame, button, true});
    presses.push_back({frame + length, button, false});
}

TEST(Cabinet, AttractInterludesLeaveTheLiveGameAsItWould) {
    std::vector<Press> presses;
    tap(presses, 200, ButtonCoin);  // during the first demonstration: it still buys a credit
    tap(presses, 230, ButtonStart);
    presses.push_back({300, ButtonFire, true});
    tap(presses, 320, ButtonUp, 30);
    presses.push_back({500, ButtonFire, false});
    presses.push_back({600, ButtonModifier, true});  // abandon: back to the title
    presses.push_back({600, ButtonAbandon, true});
    presses.push_back({606, ButtonAbandon, false});
    presses.push_back({606, ButtonModifier, false});
    tap(presses, 950, ButtonFire);  // during the second demonstration: only back to the title
    tap(presses, 1200, ButtonCoin);
    tap(presses, 1210, ButtonStart);
    constexpr long kFrames = 1400;

    TempFolder withAttract, without;
    const Session a = runSession(presses, kFrames, 100, withAttract.path());
    const Session b = runSession(presses, kFrames, 0, without.path());
    EXPECT_TRUE(a.warnings.empty()) << a.warnings.front();

    // The interludes happened, and a button brought the title back at once.
    ASSERT_EQ(a.screens[98], AttractScreen::Live);
    EXPECT_EQ(a.screens[99], AttractScreen::Demo) << "after 100 idle frames";
    EXPECT_EQ(a.screens[200], AttractScreen::Live) << "the coin ends the demonstration";
    EXPECT_EQ(a.credits[200], 1) << "and counts";
    EXPECT_EQ(a.screens[949], AttractScreen::Demo);
    EXPECT_EQ(a.screens[950], AttractScreen::Live);
    EXPECT_EQ(std::count(b.screens.begin(), b.screens.end(), AttractScreen::Live), kFrames);

    // The live game went through the very same states, and the two runs recorded the same.
    ASSERT_EQ(a.liveHashes.size(), b.liveHashes.size());
    for (std::size_t frame = 0; frame < a.liveHashes.size(); ++frame) {
        ASSERT_EQ(a.liveHashes[frame], b.liveHashes[frame]) << "frame " << frame;
    }
    ASSERT_FALSE(a.runFile.empty());
    EXPECT_EQ(eventsOf(a.runFile), eventsOf(b.runFile));
    const std::string text = readText(a.runFile);
    EXPECT_NE(text.find("# frames: 1400, state " + hex(a.liveHashes.back())), std::string::npos)
        << text.substr(text.size() > 200 ? text.size() - 200 : 0);

    // The headless runner plays the recording to the same state.
    EXPECT_EQ(replayedState(a.runFile, kFrames), hex(a.liveHashes.back()));
}

TEST(Cabinet, AScoreThatEntersTheTableAsksForInitials) {
    std::ifstream file(golden::inputPath("autopilot"));
    const ScriptParseResult autopilot = parseInputScript(file);
    ASSERT_EQ(autopilot.error, "");
    std::vector<Press> presses;
    for (const ScriptEvent& e : autopilot.events) presses.push_back({e.frame, e.button, e.down});

    TempFolder data;
    long entryBegan = -1;
    FinishedGame duringEntry;  // the last game over as told while its initials were awaited
    const auto player = [&](Cabinet& cabinet, const GameState& live, long frame) {
        if (!cabinet.enteringInitials()) {
            return;
        }
        if (entryBegan < 0) {
            entryBegan = frame;
            duringEntry = cabinet.lastGameOver();
            EXPECT_EQ(live.mode, GameMode::Title) << "after the game-over picture";
        }
        // The arcade way: two steps up the letters, a coin in between, then fire thrice.
        const std::vector<int> keys{ButtonRight, ButtonRight, ButtonCoin,
                                    ButtonFire,  ButtonFire,  ButtonFire};
        const long step = frame - entryBegan;
        if (step % 10 == 0 && step / 10 < static_cast<long>(keys.size())) {
            cabinet.button(keys[step / 10], true);
        }
        if (step % 10 == 5 && step / 10 < static_cast<long>(keys.size())) {
            cabinet.button(keys[step / 10], false);
        }
    };
    // The front-end is told of the score once its initials are in, and the recording on the
    // disk then holds the game whole, ready to be sent on.
    std::vector<KeptScore> kept;
    std::string sendable, problem;
    const auto keptScore = [&](const KeptScore& score) {
        kept.push_back(score);
        recordingWithGame(readText(score.recordingPath), score.game, sendable, problem);
    };
    constexpr long kFrames = 4700;
    const Session s = runSession(presses, kFrames, 0, data.path(), player, {}, 100, keptScore);
    ASSERT_GT(entryBegan, 0) << "the autopilot's score enters an empty table";
    EXPECT_FALSE(s.entering.back());
    EXPECT_EQ(s.credits.back(), 1) << "a coin during the entry buys a credit";

    ASSERT_EQ(s.table.entries().size(), 1u);
    const ScoreEntry& entry = s.table.entries()[0];
    EXPECT_EQ(entry.initials, "CAA");
    EXPECT_GT(entry.score, 0);
    EXPECT_EQ(entry.run, s.runFile.substr(s.runFile.rfind('/') + 1));
    EXPECT_EQ(entry.gameFrame, 1) << "the autopilot's start is seen on the title's frame 1";
    const std::string saved = readText(data / "scores");
    EXPECT_NE(saved.find(std::to_string(entry.score) + " CAA "), std::string::npos) << saved;
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].recordingPath, s.runFile);
    EXPECT_EQ(kept[0].game, 1);
    EXPECT_EQ(kept[0].initials, "CAA");
    EXPECT_EQ(kept[0].score, entry.score);
    EXPECT_EQ(problem, "");
    EXPECT_NE(sendable.find("game over, score " + std::to_string(entry.score)), std::string::npos);

    // The finished game as a front-end offers it elsewhere: the recording's first game, its
    // score, awaiting its initials during the entry and holding them after.
    EXPECT_EQ(duringEntry.game, 1);
    EXPECT_EQ(duringEntry.score, entry.score);
    EXPECT_TRUE(duringEntry.awaitingInitials);
    EXPECT_EQ(duringEntry.initials, "");
    EXPECT_EQ(s.lastGame.game, 1);
    EXPECT_EQ(s.lastGame.score, entry.score);
    EXPECT_FALSE(s.lastGame.awaitingInitials);
    EXPECT_EQ(s.lastGame.initials, "CAA");
    EXPECT_NE(readText(s.runFile).find("# frame " + std::to_string(s.lastGame.endFrame) +
                                       ": game over, score " + std::to_string(entry.score)),
              std::string::npos)
        << "the game over's frame is the recording's";

    // The entry's buttons never reached the game; the coin did, and the recording says so.
    EXPECT_EQ(replayedState(s.runFile, kFrames), hex(s.liveHashes.back()));
    const std::string text = readText(s.runFile);
    EXPECT_NE(text.find("# best score of the run: " +
                        std::string(10 - std::to_string(entry.score).size(), ' ') +
                        std::to_string(entry.score)),
              std::string::npos);
}

// A tap shorter than a frame (both events drained at once on a busy machine) still counts:
// the release reaches the game a frame later, and the recording says so.
TEST(Cabinet, ATapWithinOneFrameIsSeen) {
    const std::vector<Press> presses{{100, ButtonCoin, true}, {100, ButtonCoin, false}};
    TempFolder data;
    const Session s = runSession(presses, 200, 0, data.path());
    EXPECT_EQ(s.credits[99], 0);
    EXPECT_EQ(s.credits[100], 1);
    EXPECT_EQ(s.runFile, "") << "no game began: no recording";

    const std::vector<Press> game{{10, ButtonCoin, true},
                                  {10, ButtonCoin, false},
                                  {20, ButtonStart, true},
                                  {20, ButtonStart, false}};
    TempFolder other;
    const Session g = runSession(game, 40, 0, other.path());
    ASSERT_NE(g.runFile, "");
    EXPECT_EQ(eventsOf(g.runFile), "10 9 down\n11 9 up\n20 8 down\n21 8 up\n");
}

// A start held from the game-over picture, with a credit in, begins the next game on the
// title's first frame: the entry gives way and the score is kept with the letters shown.
TEST(Cabinet, ANextGameBegunAtOnceKeepsTheScore) {
    std::ifstream file(golden::inputPath("autopilot"));
    const ScriptParseResult autopilot = parseInputScript(file);
    ASSERT_EQ(autopilot.error, "");
    std::vector<Press> presses;
    for (const ScriptEvent& e : autopilot.events) presses.push_back({e.frame, e.button, e.down});

    TempFolder data;
    long gameOver = -1;
    const auto player = [&](Cabinet& cabinet, const GameState& live, long frame) {
        if (gameOver < 0 && live.mode == GameMode::GameOver) {
            gameOver = frame;
        }
        // Coin and start held down through the game-over picture (a coin released before the
        // title is lost, as the game has it).
        if (frame == gameOver + 5)
            cabinet.button(ButtonCoin, true);
        if (frame == gameOver + 10)
            cabinet.button(ButtonStart, true);
    };
    // Ended during the next game (its own game over would be a score of its own).
    const auto quit = [&](const Cabinet& cabinet, const GameState& live) {
        return gameOver > 0 && live.mode == GameMode::Play && cabinet.frames() > gameOver + 600;
    };
    // The score kept is the first game's, though the second has begun when it is kept.
    std::vector<KeptScore> kept;
    const Session s = runSession(presses, 4700, 0, data.path(), player, quit, 100,
                                 [&](const KeptScore& score) { kept.push_back(score); });
    ASSERT_GT(gameOver, 0);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].game, 1);
    EXPECT_EQ(kept[0].initials, "AAA");
    EXPECT_EQ(std::count(s.entering.begin(), s.entering.end(), true), 1)
        << "the entry shows for one frame at most";
    EXPECT_FALSE(s.entering.back());
    ASSERT_EQ(s.table.entries().size(), 1u);
    EXPECT_EQ(s.table.entries()[0].initials, "AAA");
    EXPECT_EQ(s.credits.back(), 0) << "the credit went into the next game";
    // The next game is under way: the last game over is still the first, with its letters.
    EXPECT_EQ(s.games, 2);
    EXPECT_EQ(s.lastGame.game, 1);
    EXPECT_EQ(s.lastGame.initials, "AAA");
    EXPECT_FALSE(s.lastGame.awaitingInitials);
}

std::vector<Press> autopilotPresses() {
    std::ifstream file(golden::inputPath("autopilot"));
    const ScriptParseResult autopilot = parseInputScript(file);
    EXPECT_EQ(autopilot.error, "");
    std::vector<Press> presses;
    for (const ScriptEvent& e : autopilot.events) presses.push_back({e.frame, e.button, e.down});
    return presses;
}

// The table on the disk.
ScoreTable savedTable(const std::string& path) {
    const ScoreParseResult parsed = parseScoreTable(readText(path));
    EXPECT_EQ(parsed.error, "") << path;
    return parsed.table;
}

// However the program ends after a game over that enters the table (the window closed, a
// signal or a lost display, which take the same path), the score is on the disk, with the
// letters shown if the initials were being chosen; in the continue countdown the game ends
// there with its score.
TEST(Cabinet, QuittingAtTheGameOverOrDuringTheEntryKeepsTheScore) {
    struct Case {
        const char* name;
        int rightPresses;  // steps up the first letter before the quit; -1: quit at game over,
                           // -2: in the continue countdown before it
        const char* initials;
    };
    const Case cases[] = {
        {"in the continue countdown", -2, "..."},
        {"at the game-over picture", -1, "..."},
        {"as the entry begins", 0, "AAA"},
        {"with a letter chosen", 2, "CAA"},
    };
    const std::vector<Press> presses = autopilotPresses();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder data;
        long entryBegan = -1;
        const auto player = [&](Cabinet& cabinet, const GameState&, long frame) {
            if (cabinet.enteringInitials() && entryBegan < 0) {
                entryBegan = frame;
            }
            const long step = frame - entryBegan;
            if (entryBegan >= 0 && step % 10 == 0 && step / 10 < c.rightPresses) {
                cabinet.button(ButtonRight, true);
            }
            if (entryBegan >= 0 && step % 10 == 5 && step / 10 < c.rightPresses) {
                cabinet.button(ButtonRight, false);
            }
        };
        const auto quit = [&](const Cabinet& cabinet, const GameState& live) {
            if (c.rightPresses == -2) {
                return live.mode == GameMode::Play && live.continueActive != 0;
            }
            if (c.rightPresses < 0) {
                return live.mode == GameMode::GameOver;
            }
            return cabinet.enteringInitials() && entryBegan >= 0 &&
                   cabinet.frames() > entryBegan + 10 * c.rightPresses + 20;
        };
        const Session s = runSession(presses, 6000, 0, data.path(), player, quit);
        const ScoreTable saved = savedTable(data / "scores");
        ASSERT_EQ(saved.entries().size(), 1u) << readText(data / "scores");
        EXPECT_EQ(saved.entries()[0].initials, c.initials);
        EXPECT_EQ(saved.entries()[0].run, s.runFile.substr(s.runFile.rfind('/') + 1));
        const mode_t mode = [&] {
            struct stat info {};
            stat((data / "scores").c_str(), &info);
            return info.st_mode & 0777;
        }();
        EXPECT_EQ(mode, 0600u) << "the table is the player's own";
        if (c.rightPresses == -2) {
            const std::string text = readText(s.runFile);
            EXPECT_NE(text.find("quit in the continue countdown, score " +
                                std::to_string(saved.entries()[0].score)),
                      std::string::npos);
            char best[64];
            std::snprintf(best, sizeof best, "# best score of the run: %10ld",
                          saved.entries()[0].score);
            EXPECT_NE(text.find(best), std::string::npos) << "the header's best is the score";
        }
    }
}

// A score that cannot be saved (here the table's lock cannot be opened) stays pending: the
// table screen says so, the next save and the quit try again, and a score still not saved
// at quit waits in a side file the next start puts in the table.
TEST(Cabinet, AScoreNotSavedIsRetriedAndNeverLost) {
    const std::vector<Press> presses = autopilotPresses();
    for (const bool freedBeforeQuit : {true, false}) {
        SCOPED_TRACE(freedBeforeQuit ? "freed before the quit" : "still failing at the quit");
        TempFolder data;
        ASSERT_EQ(mkdir((data / "scores.lock").c_str(), 0700), 0);  // no lock can be taken
        int mostUnsaved = 0;
        bool freed = false;
        const auto player = [&](Cabinet& cabinet, const GameState&, long) {
            mostUnsaved = std::max(mostUnsaved, cabinet.unsavedScores());
            if (freedBeforeQuit && !freed && cabinet.enteringInitials()) {
                rmdir((data / "scores.lock").c_str());
                freed = true;
            }
        };
        const auto quit = [&](const Cabinet& cabinet, const GameState&) {
            return cabinet.enteringInitials() && freed == freedBeforeQuit;
        };
        const Session s = runSession(presses, 6000, 0, data.path(), player, quit);
        EXPECT_EQ(mostUnsaved, 1) << "shown as not saved";
        if (!freedBeforeQuit) {
            EXPECT_EQ(readText(data / "scores"), "");
            EXPECT_NE(readText(data / "scores.unsaved").find(" AAA "), std::string::npos);
            rmdir((data / "scores.lock").c_str());
            // The next start: nothing played, the waiting score goes in.
            runSession({}, 1, 0, data.path());
        }
        const ScoreTable saved = savedTable(data / "scores");
        ASSERT_EQ(saved.entries().size(), 1u) << readText(data / "scores");
        EXPECT_EQ(saved.entries()[0].initials, "AAA");
        EXPECT_EQ(saved.entries()[0].run, s.runFile.substr(s.runFile.rfind('/') + 1));
        struct stat info {};
        EXPECT_NE(stat((data / "scores.unsaved").c_str(), &info), 0);
    }
}

// Runs a session in a child process (so two can run at once); the child's exit status is 0
// when the session ended with `check` true.
pid_t sessionInChild(const std::function<Session()>& session,
                     const std::function<bool(const Session&)>& check) {
    const pid_t child = fork();
    if (child == 0) {
        const Session s = session();
        _exit(check(s) ? 0 : 1);
    }
    return child;
}

int exitStatus(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Two windows at once, each reading the table at start and each making a score that enters
// it: both scores are kept (the table is read again and changed under a lock).
TEST(Cabinet, TwoWindowsAtOnceKeepBothScores) {
    const std::vector<Press> presses = autopilotPresses();
    TempFolder data;
    const auto window = [&](int button) {
        return [&, button] {
            long entryDone = -1;
            const auto player = [&, button](Cabinet& cabinet, const GameState&, long) {
                if (cabinet.enteringInitials()) {
                    cabinet.button(button, true);  // one letter up, then start takes them
                    cabinet.button(ButtonStart, true);
                }
            };
            const auto quit = [&](const Cabinet& cabinet, const GameState& live) {
                if (entryDone < 0 && !cabinet.enteringInitials() && live.mode == GameMode::Title &&
                    !cabinet.table().entries().empty()) {
                    entryDone = cabinet.frames();
                }
                return entryDone >= 0 && cabinet.frames() > entryDone + 30;
            };
            return runSession(presses, 6000, 0, data.path(), player, quit);
        };
    };
    const auto oneEntry = [](const Session& s) { return !s.table.entries().empty(); };
    const pid_t first = sessionInChild(window(ButtonRight), oneEntry);
    const pid_t second = sessionInChild(window(ButtonLeft), oneEntry);
    EXPECT_EQ(exitStatus(first), 0);
    EXPECT_EQ(exitStatus(second), 0);
    const ScoreTable saved = savedTable(data / "scores");
    ASSERT_EQ(saved.entries().size(), 2u) << readText(data / "scores");
    std::set<std::string> initials{saved.entries()[0].initials, saved.entries()[1].initials};
    EXPECT_EQ(initials, (std::set<std::string>{"BAA", "-AA"}));
    EXPECT_NE(saved.entries()[0].run, saved.entries()[1].run) << "each window's own recording";
}

// Old runs are pruned only when the table was read whole, and never a run that any table
// names, set aside or not; nor the run being recorded.
TEST(Cabinet, PruningSparesEveryRunATableNames) {
    const std::string a = "2026-11-01_10-00-00.input", b = "2026-11-02_10-00-00.input",
                      c = "2026-11-03_10-00-00.input";
    const auto line = [](const std::string& run) { return "5000 ABC 2026-11-01 " + run + " 3\n"; };
    struct Case {
        const char* name;
        std::string scores;  // "" : none; "/": a folder where the table should be
        std::string corrupt;
        std::vector<std::string> left;  // of a, b, c
    };
    const Case cases[] = {
        {"a clean table", line(a), "", {a}},
        {"a clean table and an older one set aside", line(a), "damaged " + b + "\n", {a, b}},
        {"a damaged table: nothing is pruned", "5000 ABC 2026-13-01 " + a + " 3\n", "", {a, b, c}},
        {"an unreadable table: nothing is pruned", "/", "", {a, b, c}},
    };
    const std::vector<Press> presses{{10, ButtonCoin, true},
                                     {14, ButtonCoin, false},
                                     {20, ButtonStart, true},
                                     {24, ButtonStart, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TempFolder data;
        for (const std::string& run : {a, b, c}) writeText(data / ("replays/" + run), "0 9 down\n");
        if (k.scores == "/") {
            mkdir((data / "scores").c_str(), 0755);
        } else if (!k.scores.empty()) {
            writeText(data / "scores", k.scores);
        }
        if (!k.corrupt.empty()) {
            writeText(data / "scores.corrupt", k.corrupt);
        }
        const Session s = runSession(presses, 100, 0, data.path(), {}, {}, 1);
        ASSERT_NE(s.runFile, "");
        std::string expected;
        for (const std::string& run : k.left) expected += run + " ";
        expected += s.runFile.substr(s.runFile.rfind('/') + 1) + " ";
        EXPECT_EQ(testing::listFolder(data / "replays"), expected);
    }
}

// A recording that stopped on a failed write (here the file-size limit) does not hold the
// games after it: their scores name no recording.
TEST(Cabinet, AfterAFailedWriteScoresNameNoRecording) {
    const std::vector<Press> presses = autopilotPresses();
    TempFolder data;
    const pid_t child = sessionInChild(
        [&] {
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
            const rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            const auto quit = [](const Cabinet& cabinet, const GameState&) {
                return cabinet.enteringInitials();
            };
            return runSession(presses, 6000, 0, data.path(), {}, quit);
        },
        [](const Session& s) {
            const bool warned = std::any_of(s.warnings.begin(), s.warnings.end(), [](auto& w) {
                return w.find("recording stopped") != std::string::npos;
            });
            return warned && s.table.entries().size() == 1 && s.table.entries()[0].run.empty();
        });
    EXPECT_EQ(exitStatus(child), 0);
    const ScoreTable saved = savedTable(data / "scores");
    ASSERT_EQ(saved.entries().size(), 1u);
    EXPECT_EQ(saved.entries()[0].run, "") << "the recording does not hold this game";
}

}  // namespace
}  // namespace arcwing
