// Watching from the command line: a damaged recording is an error naming its line before any
// window opens; --watch-best finds the best score's run through the table and shows its game,
// state by state, to the run's end.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "arcade/temp_folder.h"
#include "golden/replay_files.h"
#include "support/run_command.h"

namespace arcwing {
namespace {

using testing::TempFolder;
using testing::writeText;

// No display and no dummy driver: a program that got as far as a window would fail for that.
CommandOutcome runWithoutDisplay(const std::string& dataHome, const std::string& args) {
    return runCommand("cd " ARCWING_ASSET_DIR
                      " && env -u DISPLAY -u SDL_VIDEODRIVER XDG_DATA_HOME='" +
                      dataHome + "' SDL_AUDIODRIVER=dummy " ARCWING_DESKTOP_BIN " " + args);
}

TEST(WatchProgram, BadRecordingsAreErrorsBeforeAnyWindow) {
    TempFolder dir;
    writeText(dir / "bad.input", "# a run\n0 9 down\n12 fire down\n");
    writeText(dir / "scores-empty/arcwing/scores", "");
    struct Case {
        const char* name;
        std::string args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"malformed line", "--watch " + (dir / "bad.input"), 2,
         dir / "bad.input" + ": line 3: button \"fire\""},
        {"missing file", "--watch " + (dir / "none.input"), 2,
         dir / "none.input" + ": cannot be read"},
        {"empty table", "--watch-best", 1, "the high-score table is empty"},
        {"both", "--watch x --watch-best", 2, "cannot be given together"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandOutcome o = runWithoutDisplay(dir.path(), c.args);
        EXPECT_EQ(o.status, c.status) << o.output;
        EXPECT_NE(o.output.find(c.message), std::string::npos) << o.output;
    }
}

// The first `frames` frames of a golden replay's input, ended as the game ends a run.
std::string recordingOf(const char* golden, long frames) {
    std::ifstream in(golden::inputPath(golden));
    std::string text = "# a run\n";
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#' && std::stol(line) < frames) {
            text += line + "\n";
        }
    }
    return text + "# frames: " + std::to_string(frames) + ", state 0000000000000000\n";
}

// The status log's watched frames and states ("watched=N state=H" on each line).
std::vector<std::pair<long, std::string>> watchedStates(const std::string& log) {
    std::vector<std::pair<long, std::string>> seen;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(" watched=");
        const std::size_t state = line.find(" state=");
        if (at != std::string::npos && state != std::string::npos) {
            seen.emplace_back(std::stol(line.substr(at + 9)), line.substr(state + 7, 16));
        }
    }
    return seen;
}

// --watch-best shows the best score's game: the right run of the table, from the frame its
// game began, through the headless runner's states to the run's end. The table's other run
// (a lower score) and the best run's frames before its game are never shown.
TEST(WatchProgram, WatchBestShowsTheBestGameOfTheRightRunThroughItsStates) {
    TempFolder dir;
    constexpr long kBestFrames = 1300, kGameFrame = 1000;
    const std::string best = "2026-12-15_10-00-00.input", other = "2026-12-15_09-00-00.input";
    writeText(dir / ("arcwing/replays/" + best), recordingOf("autopilot", kBestFrames));
    writeText(dir / ("arcwing/replays/" + other), recordingOf("barrage", 400));
    writeText(dir / "arcwing/scores", "100 DEF 2026-12-15 " + other + " 0\n" +
                                          "900 ABC 2026-12-15 " + best + " " +
                                          std::to_string(kGameFrame) + "\n");
    const std::string log = dir / "status.log";
    const CommandOutcome o =
        runCommand("cd " ARCWING_ASSET_DIR " && XDG_DATA_HOME='" + dir.path() +
                   "' ARCWING_STATUS_LOG='" + log +
                   "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 " ARCWING_DESKTOP_BIN
                   " --watch-best");
    ASSERT_EQ(o.status, 0) << o.output;

    const auto watched = watchedStates(testing::readText(log));
    ASSERT_FALSE(watched.empty()) << "no watched frame in the status log:\n"
                                  << testing::readText(log);
    // The runner's state after each frame of the best run.
    int status = 0;
    const std::string dumps = golden::runReplayInProcess(
        {"--input", dir / ("arcwing/replays/" + best), "--frames", std::to_string(kBestFrames),
         "--logic-only", "--dump", "all", "--hashes-only"},
        &status);
    ASSERT_EQ(status, 0) << dumps;
    const std::vector<std::string> expected = golden::stateHashes(dumps);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kBestFrames));
    EXPECT_EQ(watched.front().first, kGameFrame + 1) << "the first frame shown is the game's first";
    EXPECT_EQ(watched.back().first, kBestFrames) << "watched to the run's end";
    int differing = 0;
    std::string first;
    for (const auto& [frames, state] : watched) {
        ASSERT_GT(frames, 0);
        ASSERT_LE(frames, kBestFrames);
        if (state != expected[static_cast<std::size_t>(frames - 1)] && differing++ == 0) {
            first = "after " + std::to_string(frames) + " frames: " + state + ", the runner's " +
                    expected[static_cast<std::size_t>(frames - 1)];
        }
    }
    EXPECT_EQ(differing, 0) << differing << " of " << watched.size()
                            << " watched frames are not the best run's states; first " << first;
}

// Watching only reads: a damaged or oversized table is reported by name and left where it is,
// and nothing is written beside it.
TEST(WatchProgram, WatchBestNeverMovesOrWritesTheTable) {
    struct Case {
        const char* name;
        std::string table;
        std::string message;
    };
    const Case cases[] = {
        {"damaged", "100 ABC 2026-12-15 x.input\n", "scores:1: expected"},
        {"larger than any table", std::string(2 << 20, '7'), "scores: larger than 1 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        writeText(dir / "arcwing/scores", c.table);
        const CommandOutcome o = runWithoutDisplay(dir.path(), "--watch-best");
        EXPECT_EQ(o.status, 1) << o.output;
        EXPECT_NE(o.output.find(c.message), std::string::npos) << o.output;
        EXPECT_EQ(testing::listFolder(dir / "arcwing"), "scores ");
        EXPECT_EQ(testing::readText(dir / "arcwing/scores").size(), c.table.size());
    }
}

// A recording whose writer died in the middle of its last line plays to where it ends.
TEST(WatchProgram, ACutOffRecordingPlaysToItsEnd) {
    TempFolder dir;
    writeText(dir / "cut.input",
              "# a run cut short\n0 9 down\n2 9 up\n3 8 down\n5 8 up\n"
              "# frames: 90, state 0000000000000000 (the run ends here)\n60 12 do");
    const CommandOutcome o = runCommand("cd " ARCWING_ASSET_DIR
                                        " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                                        "timeout 60 " ARCWING_DESKTOP_BIN " --watch '" +
                                        (dir / "cut.input") + "'");
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("line 7 is cut off"), std::string::npos) << o.output;
}

}  // namespace
}  // namespace arcwing
