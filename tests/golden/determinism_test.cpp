// Same inputs on the same frames, same game: within one process, across processes, with and
// without the pixel copies, and through a recording of the autopilot's presses. Across the
// optimised and the sanitizer build it is the golden replays that show it, since the test
// command runs them against the same checkpoints in both builds.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "golden/replay_files.h"

namespace arcwing::golden {
namespace {

// The autopilot's game is back on the title by frame 4391.
constexpr long kWholeGameFrames = 4450;

std::string runReplayProcess(const std::string& args) {
    const std::string command =
        std::string(ARCWING_REPLAY) + " --assets " + ARCWING_ASSET_DIR + " " + args + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[65536];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
        const int status = pclose(pipe);
        if (status != 0)
            output += "\nexit status " + std::to_string(status);
    }
    return output;
}

// The first frame at which two runs' state hashes part, or -1.
long firstDivergence(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return static_cast<long>(i);
    }
    return a.size() == b.size() ? -1 : static_cast<long>(n);
}

TEST(Determinism, SameScriptTwiceInOneProcess) {
    const std::vector<std::string> args{
        "--input", inputPath("session"), "--frames", "1001", "--dump", "all", "--hashes-only"};
    const std::string first = runReplayInProcess(args);
    const std::string second = runReplayInProcess(args);
    const std::vector<std::string> a = stateHashes(first), b = stateHashes(second);
    ASSERT_EQ(a.size(), 1001u) << first.substr(0, 300);
    EXPECT_EQ(firstDivergence(a, b), -1);
    // The pictures too: the screen hash of every frame.
    EXPECT_TRUE(first == second);
}

TEST(Determinism, SameScriptInTwoProcesses) {
    const std::string args = "--input " + inputPath("stage2-wipeout") +
                             " --frames 2760 --logic-only --dump all --hashes-only";
    const std::vector<std::string> a = stateHashes(runReplayProcess(args));
    const std::vector<std::string> b = stateHashes(runReplayProcess(args));
    ASSERT_EQ(a.size(), 2760u);
    EXPECT_EQ(firstDivergence(a, b), -1);
    // And the same as in this process.
    const std::vector<std::string> here =
        stateHashes(runReplayInProcess({"--input", inputPath("stage2-wipeout"), "--frames", "2760",
                                        "--logic-only", "--dump", "all", "--hashes-only"}));
    EXPECT_EQ(firstDivergence(a, here), -1);
}

// The logic-only mode skips every pixel copy but keeps every draw pass's bookkeeping, so a
// whole game runs through the same states as with drawing.
TEST(LogicOnly, SameStatesAsDrawing) {
    const std::vector<std::string> common{
        "--autopilot", "--frames", std::to_string(kWholeGameFrames),
        "--dump",      "all",      "--hashes-only"};
    std::vector<std::string> logicOnly = common;
    logicOnly.emplace_back("--logic-only");
    const std::string drawnOutput = runReplayInProcess(common);
    const std::vector<std::string> drawn = stateHashes(drawnOutput);
    const std::vector<std::string> skipped = stateHashes(runReplayInProcess(logicOnly));
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(kWholeGameFrames));
    EXPECT_EQ(firstDivergence(drawn, skipped), -1);
    // A whole game, not a title screen: the last frame is the title after a game over.
    EXPECT_NE(drawnOutput.find("\"mode\":\"GameOver\""), std::string::npos);
}

// --record writes exactly what was fed: replaying the recording of the autopilot's game gives
// the same state at every frame.
TEST(Recording, AutopilotRecordingReplaysTheSameGame) {
    const std::string path = ::testing::TempDir() + "arcwing_autopilot_record.input";
    const std::string frames = std::to_string(kWholeGameFrames);
    const std::vector<std::string> live =
        stateHashes(runReplayInProcess({"--autopilot", "--frames", frames, "--logic-only",
                                        "--record", path, "--dump", "all", "--hashes-only"}));
    const std::vector<std::string> replayed = stateHashes(runReplayInProcess(
        {"--input", path, "--frames", frames, "--logic-only", "--dump", "all", "--hashes-only"}));
    ASSERT_EQ(live.size(), static_cast<std::size_t>(kWholeGameFrames));
    EXPECT_EQ(firstDivergence(live, replayed), -1);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace arcwing::golden
