// A second game instance beside the live one: it plays a recording through the same states as
// the headless runner, starts afresh each time, stays silent, and never touches the live game.
#include "arcade/second_game.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "golden/replay_files.h"
#include "shell/assets.h"
#include "shell/game_loop.h"
#include "shell/startup.h"
#include "shell/state_hash.h"

namespace arcwing {
namespace {

// Plays a recorded game in a SecondGame while a live GameState keeps running beside it, and
// compares both by hash. The fixture starts the live game on SDL's dummy drivers and parses the
// recording's events. The test then steps the second game past the recorded checkpoints, running
// one live frame after each step. Hashes of the live state and screen, taken before the second
// game opens, must still match after each round.
std::string hex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

class SecondGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The starting folder is noted before the move to the asset folder, so that TearDown can
        // go back to it.
        ASSERT_NE(getcwd(here_, sizeof here_), nullptr);
        ASSERT_EQ(chdir(ARCWING_ASSET_DIR), 0);
        // SDL reads the driver names when it is initialised, so both are set before startUp.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        live_ = std::make_unique<GameState>();
        StartupOptions options;
        options.presentFrames = false;
        ASSERT_EQ(startUp(*live_, options), 0);
        std::ifstream file(golden::inputPath("autopilot"));
        ScriptParseResult parsed = parseInputScript(file);
        ASSERT_EQ(parsed.error, "");
        script_ = parsed.events;
    }
    void TearDown() override {
        // TearDown also runs when an ASSERT has cut SetUp short, possibly before live_ was made.
        // The media goes first, while the mixer is still open.
        if (live_ != nullptr)
            releaseMedia(live_->media);
        Mix_CloseAudio();
        SDL_Quit();
        EXPECT_EQ(chdir(here_), 0);
    }

    char here_[4096] = {};
    std::unique_ptr<GameState> live_;
    std::vector<ScriptEvent> script_;
};

TEST_F(SecondGameTest, PlaysTheRecordingBesideAnUntouchedLiveGame) {
    GameState& live = *live_;
    // The live game sits on its title with a credit in.
    buttonDown(live.input, ButtonCoin);
    runFrame(live);
    buttonUp(live.input, ButtonCoin);
    runFrame(live);
    ASSERT_EQ(live.credits, 1);
    const std::uint64_t liveHash = hashGameState(live);
    const std::uint64_t liveScreen = hashScreen(live.media.canvas);

    const golden::ReplayFile golden = golden::loadReplay("autopilot");
    ASSERT_EQ(golden.error, "");
    ASSERT_GE(golden.checkpoints.size(), 6u);

    SecondGame demo;
    std::string problem;
    ASSERT_TRUE(demo.open(live.media.canvas.screen, live.media.convertToDisplay, problem))
        << problem;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first demonstration" : "second demonstration");
        demo.start(script_);
        EXPECT_NE(demo.game().mode, GameMode::Title) << "opens on the stage";
        std::size_t checked = 0;
        const long lastFrame = golden.checkpoints[5].frame;
        while (demo.frame() <= lastFrame) {
            // The frame number is read before the step and compared after it: a checkpoint for
            // frame N holds the state once N has been played.
            const long frame = demo.frame();
            demo.step();
            runFrame(live);  // the live title goes on between the demo's frames
            for (const golden::Checkpoint& c : golden.checkpoints) {
                if (c.frame == frame) {
                    EXPECT_EQ(hex(hashGameState(demo.game())), c.state) << "frame " << frame;
                    ++checked;
                }
            }
        }
        // The loop ends with the sixth checkpoint, and frame 0's is never met, which leaves five.
        EXPECT_EQ(checked, 5u) << "frame 0 is one of the title frames run before the stage";
        // The game still counts the shots it starts, so the silence comes from the null chunks
        // below and not from skipped sound events.
        EXPECT_GT(demo.game().media.soundsStarted[static_cast<int>(Sound::Shot1)] +
                      demo.game().media.soundsStarted[static_cast<int>(Sound::Shot2)],
                  0u);
        for (Mix_Chunk* chunk : demo.game().media.sounds) EXPECT_EQ(chunk, nullptr) << "silent";
        EXPECT_EQ(hashGameState(live), liveHash);
        runFrame(live);
        EXPECT_EQ(hashScreen(live.media.canvas), liveScreen) << "the live title looks the same";
    }
}

}  // namespace
}  // namespace arcwing
