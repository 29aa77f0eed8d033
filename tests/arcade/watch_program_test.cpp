// Watching from the command line: a damaged recording is an error naming its line before any
// window opens; --watch-best finds the best score's run through the table and plays it to
// its end.
#include <gtest/gtest.h>

#include "arcade/temp_folder.h"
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

TEST(WatchProgram, WatchBestPlaysTheRecordOfTheTableToItsEnd) {
    TempFolder dir;
    const std::string run = "2026-12-15_10-00-00.input";
    writeText(dir / ("arcwing/replays/" + run),
              "# a short run\n0 9 down\n2 9 up\n3 8 down\n5 8 up\n"
              "# frames: 90, state 0000000000000000 (the run ends here)\n");
    writeText(dir / "arcwing/scores", "100 ABC 2026-12-15 " + run + " 3\n");
    const CommandOutcome o =
        runCommand("cd " ARCWING_ASSET_DIR " && XDG_DATA_HOME='" + dir.path() +
                   "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 " ARCWING_DESKTOP_BIN
                   " --watch-best");
    EXPECT_EQ(o.status, 0) << o.output;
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
