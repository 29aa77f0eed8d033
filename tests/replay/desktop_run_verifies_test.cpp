// A run recorded by the desktop program itself, not by the runner: the autopilot's game fed
// through the arcade (the initials entry after it included), kept by its recorder with the
// game's own claims, passes the runner's verification; so does the run cut just after its game
// over, as the page sends a game while its run goes on; and the same run with its score raised
// by one does not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "arcade/cabinet.h"
#include "arcade/temp_folder.h"
#include "golden/replay_files.h"
#include "record/input_script.h"
#include "shell/assets.h"
#include "shell/startup.h"
#include "support/run_command.h"

namespace arcwing {
namespace {

// Plays the events through the cabinet for `frames` frames and quits; returns the recording.
std::string recordThroughTheCabinet(const std::vector<ScriptEvent>& events, long frames,
                                    const std::string& folder) {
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
    std::string path;
    {
        CabinetOptions options;
        options.replaysFolder = folder + "/replays";
        options.scoresPath = folder + "/scores";
        options.began = 1'800'000'000;
        options.version = ARCWING_TEST_VERSION;
        options.idleFrames = 0;
        Cabinet cabinet(*live, options);
        cabinet.open();
        std::size_t next = 0;
        for (long frame = 0; frame < frames; ++frame) {
            for (; next < events.size() && events[next].frame <= frame; ++next) {
                cabinet.button(events[next].button, events[next].down);
            }
            cabinet.frame();
        }
        cabinet.quit();
        path = options.replaysFolder + "/" + cabinet.recorder().fileName();
    }
    releaseMedia(live->media);
    SDL_FreeSurface(live->media.canvas.screen);
    Mix_CloseAudio();
    SDL_Quit();
    EXPECT_EQ(chdir(here), 0);
    return path;
}

std::string verify(const std::string& path) {
    return runCommand(std::string(ARCWING_REPLAY) + " --data " + ARCWING_ASSET_DIR + " --verify " +
                      path + " 2>/dev/null")
        .output;
}

TEST(DesktopRun, TheGamesOwnRecordingVerifiesAndARaisedScoreDoesNot) {
    std::ifstream file(golden::inputPath("autopilot"));
    ScriptParseResult parsed = parseInputScript(file);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    testing::TempFolder folder;
    const std::string run = recordThroughTheCabinet(parsed.events, 4600, folder.path());

    const std::string genuine = verify(run);
    EXPECT_NE(genuine.find("{\"verdict\":\"verified\""), std::string::npos) << genuine;
    EXPECT_NE(genuine.find("\"end\":\"game over\",\"score\":23502"), std::string::npos) << genuine;

    std::ifstream in(run);
    std::stringstream text;
    text << in.rdbuf();
    const std::string whole = text.str();

    // Up to the game over's line: no closing line, the run still going on.
    const std::size_t over = whole.find("game over, score 23502\n");
    ASSERT_NE(over, std::string::npos) << whole;
    const std::string cutPath = folder.path() + "/cut.input";
    std::ofstream(cutPath) << whole.substr(0, whole.find('\n', over) + 1);
    const std::string cut = verify(cutPath);
    EXPECT_NE(cut.find("{\"verdict\":\"verified\""), std::string::npos) << cut;
    EXPECT_NE(cut.find("\"end\":\"game over\",\"score\":23502"), std::string::npos) << cut;

    std::string raised = whole;
    const std::size_t at = raised.find("game over, score 23502");
    ASSERT_NE(at, std::string::npos) << "the recorder notes the game over with its score";
    raised.replace(at, 22, "game over, score 23503");
    std::ofstream(run, std::ios::trunc) << raised;
    const std::string forged = verify(run);
    EXPECT_NE(forged.find("{\"verdict\":\"forged\""), std::string::npos) << forged;
}

}  // namespace
}  // namespace arcwing
