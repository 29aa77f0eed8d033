// The arcade around the live game, driven as the desktop drives it: button events in, one
// frame at a time. Attract interludes and the initials entry never change what the live game
// is fed, so the recorded run replays in the headless runner to the live game's own state.
#include "platform/arcade/cabinet.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "golden/replay_files.h"
#include "platform/arcade/temp_folder.h"
#include "shell/assets.h"
#include "shell/startup.h"
#include "shell/state_hash.h"

namespace arcwing {
namespace {

using testing::readText;
using testing::TempFolder;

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
Session runSession(const std::vector<Press>& presses, long frames, int idleFrames,
                   const std::string& dataDir,
                   const std::function<void(Cabinet&, const GameState&, long)>& during = {}) {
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
        }
        cabinet.quit();
        for (std::string& w : cabinet.takeWarnings()) session.warnings.push_back(w);
        session.runFile = cabinet.recorder().fileName().empty()
                              ? ""
                              : options.replaysFolder + "/" + cabinet.recorder().fileName();
        session.table = cabinet.table();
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
    const auto player = [&](Cabinet& cabinet, const GameState& live, long frame) {
        if (!cabinet.enteringInitials()) {
            return;
        }
        if (entryBegan < 0) {
            entryBegan = frame;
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
    constexpr long kFrames = 4700;
    const Session s = runSession(presses, kFrames, 0, data.path(), player);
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
    const Session s = runSession(presses, 4700, 0, data.path(), player);
    ASSERT_GT(gameOver, 0);
    EXPECT_EQ(std::count(s.entering.begin(), s.entering.end(), true), 1)
        << "the entry shows for one frame at most";
    EXPECT_FALSE(s.entering.back());
    ASSERT_EQ(s.table.entries().size(), 1u);
    EXPECT_EQ(s.table.entries()[0].initials, "AAA");
    EXPECT_EQ(s.credits.back(), 0) << "the credit went into the next game";
}

}  // namespace
}  // namespace arcwing
