// The Watcher, which plays a recording in the window: at the recording's speed it runs one
// frame per shown frame through the very states the headless runner reaches; fast-forward runs
// several, pause none; skipping to a game's start runs silently to it; the end of the
// recording, or the end key, ends the watch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "arcade/temp_folder.h"
#include "arcade/watching.h"
#include "golden/replay_files.h"
#include "shell/assets.h"
#include "shell/game_loop.h"
#include "shell/game_state.h"
#include "shell/startup.h"
#include "shell/state_hash.h"

namespace arcwing {
namespace {

using testing::TempFolder;

constexpr long kRecordedFrames = 1200;  // the autopilot's stage 1, well into play

// Sixteen lowercase digits with leading zeros, so 0xab becomes 00000000000000ab and can be
// compared as text with the hashes from golden::stateHashes.
std::string hex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Each test gets its own folder, recording, runner's hashes and started game. The same recording
// goes through the headless runner first and then into the Watcher, so a test can hash the live
// game after any frame and look up what the runner had there.
class WatcherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The autopilot's recording up to kRecordedFrames, ended as the game ends a run.
        std::ifstream golden(golden::inputPath("autopilot"));
        std::ostringstream text;
        text << "# a run\n";
        for (std::string line; std::getline(golden, line);) {
            // Blank and # lines must be skipped before std::stol, which throws when a line has no
            // leading number. Frames count from 0, so an input at frame 1199 is kept and one at
            // 1200 is dropped.
            if (!line.empty() && line[0] != '#' && std::stol(line) < kRecordedFrames) {
                text << line << '\n';
            }
        }
        // The last input kept may come well before frame 1200, so the length is written out;
        // script.frames is checked against it below.
        text << "# frames: " << kRecordedFrames << ", state 0000000000000000\n";
        recording_ = folder_ / "run.input";
        testing::writeText(recording_, text.str());
        // The runner's state after every frame of it.
        int status = 0;
        const std::string dumps = golden::runReplayInProcess(
            {"--input", recording_, "--frames", std::to_string(kRecordedFrames), "--logic-only",
             "--dump", "all", "--hashes-only"},
            &status);
        ASSERT_EQ(status, 0) << dumps;
        expected_ = golden::stateHashes(dumps);
        ASSERT_EQ(expected_.size(), static_cast<std::size_t>(kRecordedFrames));

        ASSERT_NE(getcwd(here_, sizeof here_), nullptr);
        // The recording's path is absolute, so it still opens after this change of folder.
        ASSERT_EQ(chdir(ARCWING_ASSET_DIR), 0);
        // SDL reads the driver names when its video and audio start, so both must be set before
        // startUp.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        game_ = std::make_unique<GameState>();
        StartupOptions options;
        options.presentFrames = false;
        ASSERT_EQ(startUp(*game_, options), 0);
        WatchScript script;
        std::string error;
        ASSERT_TRUE(readWatchScript(recording_, script, error)) << error;
        ASSERT_EQ(script.frames, kRecordedFrames);
        watcher_ = std::make_unique<Watcher>(*game_, script);
    }
    // GoogleTest calls this even when an ASSERT stopped SetUp early, so game_ may still be null.
    // The watcher goes before the game it plays, and the media are released while SDL is still
    // running.
    void TearDown() override {
        watcher_.reset();
        if (game_ != nullptr)
            releaseMedia(game_->media);
        Mix_CloseAudio();
        SDL_Quit();
        EXPECT_EQ(chdir(here_), 0);
    }

    // The game's state is the runner's after the watcher's last frame.
    void expectRunnersState(const char* when) {
        const long frames = watcher_->frames();
        // These bounds guard the index below: at 0 frames, frames - 1 would turn into a huge
        // size_t. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_GT(frames, 0) << when;
        ASSERT_LE(frames, kRecordedFrames) << when;
        EXPECT_EQ(hex(hashGameState(*game_)), expected_[static_cast<std::size_t>(frames - 1)])
            << when << ", after " << frames << " frames";
    }

    TempFolder folder_;
    std::string recording_;
    // One hash per frame: expected_[n - 1] is the state after n frames.
    std::vector<std::string> expected_;
    char here_[4096] = {};
    std::unique_ptr<GameState> game_;
    std::unique_ptr<Watcher> watcher_;
};

TEST_F(WatcherTest, PlaysEveryFrameThroughTheRunnersStatesToTheRecordingsEnd) {
    long shown = 0;
    int differing = 0;
    while (watcher_->frame()) {
        ++shown;
        ASSERT_EQ(watcher_->frames(), shown) << "one frame per shown frame";
        // Counted instead of expected here, so a run that drifts early gives one failure, not one
        // for each later frame.
        if (hex(hashGameState(*game_)) != expected_[static_cast<std::size_t>(shown - 1)]) {
            ++differing;
        }
    }
    EXPECT_EQ(differing, 0) << "frames whose state is not the runner's";
    EXPECT_EQ(watcher_->frames(), kRecordedFrames) << "ends at the recording's length, not after";
    // The loop's body never sees the call that returned false, so the final state is checked here.
    expectRunnersState("at the end");
    EXPECT_FALSE(watcher_->frame()) << "stays ended";
    EXPECT_EQ(watcher_->frames(), kRecordedFrames);
}

TEST_F(WatcherTest, FastForwardPauseAndResume) {
    struct Step {
        WatchKey key;
        long framesPerShown;  // frames one shown frame then runs
    };
    // The rows build on each other: each key acts on the state the row before left. The first row
    // must run frames, because expectRunnersState fails at 0. Altogether the rows run 15 + 10 *
    // kFastForward frames, which must stay below kRecordedFrames for frame() to keep returning
    // true.
    const Step steps[] = {
        {WatchKey::None, 1},
        {WatchKey::FastForward, Watcher::kFastForward},
        {WatchKey::Pause, 0},                      // paused while fast-forwarding
        {WatchKey::Pause, Watcher::kFastForward},  // resumed: still fast
        {WatchKey::FastForward, 1},                // back to the recording's speed
        {WatchKey::Pause, 0},
        {WatchKey::Pause, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "after key " << static_cast<int>(step.key));
        watcher_->key(step.key);
        EXPECT_EQ(watcher_->paused(), step.framesPerShown == 0);
        for (int shown = 0; shown < 5; ++shown) {
            const long before = watcher_->frames();
            // A paused watch still returns true; false means only that the watch is over.
            ASSERT_TRUE(watcher_->frame());
            EXPECT_EQ(watcher_->frames() - before, step.framesPerShown);
        }
        expectRunnersState("after five shown frames");
    }
}

TEST_F(WatcherTest, FastForwardStopsAtTheRecordingsEnd) {
    watcher_->key(WatchKey::FastForward);
    long shown = 0;
    while (watcher_->frame()) ++shown;
    EXPECT_EQ(watcher_->frames(), kRecordedFrames);
    // The call that reaches the end returns false and is not counted, hence the - 1. At 8 frames a
    // call, 149 calls would reach 1192 and the 150th would end at 1200: 1199 / 8 = 149, where 1200
    // / 8 would give 150.
    EXPECT_EQ(shown, (kRecordedFrames - 1) / Watcher::kFastForward);
    expectRunnersState("fast-forwarded to the end");
}

TEST_F(WatcherTest, SkipsSilentlyToAGamesStartAndGoesOnFromThere) {
    // Compared with its value before the skip, not with true, so the test holds whether or not
    // audio opened.
    const bool audio = game_->media.audioOpen;
    watcher_->skipTo(700);
    EXPECT_EQ(watcher_->frames(), 700);
    expectRunnersState("skipped to frame 700");
    EXPECT_TRUE(game_->media.canvas.copyPixels) << "drawing is back on after the skip";
    EXPECT_EQ(game_->media.audioOpen, audio) << "sound is back as it was";
    ASSERT_TRUE(watcher_->frame());
    EXPECT_EQ(watcher_->frames(), 701);
    expectRunnersState("one frame after the skip");
    // Asks for frame 1700 of a 1200-frame recording.
    watcher_->skipTo(kRecordedFrames + 500);
    EXPECT_EQ(watcher_->frames(), kRecordedFrames) << "a skip never runs past the recording";
    EXPECT_FALSE(watcher_->frame());
}

TEST_F(WatcherTest, TheEndKeyEndsTheWatchWhereItIs) {
    for (int shown = 0; shown < 10; ++shown) ASSERT_TRUE(watcher_->frame());
    watcher_->key(WatchKey::End);
    EXPECT_FALSE(watcher_->frame());
    EXPECT_EQ(watcher_->frames(), 10) << "no frame runs once ended";
}

// Needs no game, so it does without the fixture. SDLK_z stands for the keys that have no action.
TEST(WatchKeys, EachKeyItsAction) {
    struct Case {
        SDL_Keycode key;
        WatchKey action;
    };
    const Case cases[] = {
        {SDLK_f, WatchKey::FastForward}, {SDLK_TAB, WatchKey::FastForward},
        {SDLK_SPACE, WatchKey::Pause},   {SDLK_p, WatchKey::Pause},
        {SDLK_RETURN, WatchKey::Pause},  {SDLK_ESCAPE, WatchKey::End},
        {SDLK_q, WatchKey::End},         {SDLK_z, WatchKey::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(watchKeyFor(c.key), c.action) << SDL_GetKeyName(c.key);
    }
}

}  // namespace
}  // namespace arcwing
