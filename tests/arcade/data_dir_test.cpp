// The data folder search: its order, what counts as a data folder, and the programs started
// from a folder that has nothing to do with the game.
#include "arcade/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/run_command.h"

namespace arcwing {
namespace {
namespace fs = std::filesystem;

// Tests the data folder search in three layers. The parameterised rows compare only the candidate
// list built from a set of places, so the folders named there need not exist. DataDirFixture then
// builds real folders under a temporary root and checks which one findDataDir picks and what
// describeFailedSearch says when none will do. Last, the built programs are run through a shell
// from a temporary folder, so the same rules are seen from outside through exit status and output.
struct OrderCase {
    // Also becomes the suffix of the GoogleTest name, so it must be unique among the rows and hold
    // only letters, digits and underscores.
    const char* name;
    DataDirPlaces places;
    std::vector<std::string> expected;  // candidate folders in search order
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OrderCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const OrderCase& row, std::ostream* os) {
    *os << row.name;
}

class DataDirOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(DataDirOrder, CandidatesComeInSearchOrder) {
    std::vector<std::string> dirs;
    for (const DataDirCandidate& c : dataDirCandidates(GetParam().places)) {
        dirs.push_back(c.dir);
    }
    EXPECT_EQ(dirs, GetParam().expected);
}

// Each row fills the places by position. In the third, "../../assets" taken from
// /home/p/build/release/tools/replay gives /home/p/build/release/assets. In the fourth,
// "../share/games/arcwing" from /usr/games equals the configured folder, so the two collapse into
// one entry. An empty program folder drops both relative places, and a trailing slash is trimmed
// from a named folder.
INSTANTIATE_TEST_SUITE_P(
    Places, DataDirOrder,
    testing::Values(OrderCase{"OptionOutranksEverything",
                              {"/opt/mine", "/env/data", "/usr/games", "assets",
                               "../share/games/arcwing", "/usr/share/games/arcwing"},
                              {"/opt/mine"}},
                    OrderCase{"EnvironmentOutranksTheSearch",
                              {"", "/env/data/", "/usr/games", "assets", "../share/games/arcwing",
                               "/usr/share/games/arcwing"},
                              {"/env/data"}},
                    OrderCase{"BuildTreeThenInstalledThenPrefix",
                              {"", "", "/home/p/build/release/tools/replay", "../../assets",
                               "../share/games/arcwing", "/usr/local/share/games/arcwing"},
                              {"/home/p/build/release/assets",
                               "/home/p/build/release/tools/share/games/arcwing",
                               "/usr/local/share/games/arcwing"}},
                    OrderCase{"InstalledAndPrefixAlikeAreLookedAtOnce",
                              {"", "", "/usr/games", "assets", "../share/games/arcwing",
                               "/usr/share/games/arcwing"},
                              {"/usr/games/assets", "/usr/share/games/arcwing"}},
                    OrderCase{"UnknownProgramFolderLeavesThePrefix",
                              {"", "", "", "assets", "../share/games/arcwing",
                               "/usr/share/games/arcwing"},
                              {"/usr/share/games/arcwing"}}),
    [](const testing::TestParamInfo<OrderCase>& row) { return std::string(row.param.name); });

// The rows above run as the suite Places/DataDirOrder, so this plain test can share the class's
// name without using it as a fixture.
TEST(DataDirOrder, RelativeOptionIsTakenFromTheStartingFolder) {
    DataDirPlaces places;
    places.fromOption = "some/data";
    const std::vector<DataDirCandidate> candidates = dataDirCandidates(places);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].dir, (fs::current_path() / "some/data").lexically_normal().string());
    EXPECT_TRUE(candidates[0].explicitChoice);
}

// A made-up installation: a programs folder, and data folders that hold the game's files or not.
class DataDirFixture : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's with the name it made, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/arcwing-datadir-XXXXXX";
        // A fatal failure here ends SetUp and keeps the test body from running, so no test works
        // with an empty root_.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "games");
        fs::create_directories(root_ / "build/assets");  // generated nothing yet
    }
    void TearDown() override { fs::remove_all(root_); }

    // One file called title.png is enough for a folder to count as holding the game's files, and
    // its content need not be an image. The temporary stream closes at the end of its statement,
    // so the file is complete before a search looks for it.
    void putGameFile(const fs::path& dir) {
        fs::create_directories(dir);
        std::ofstream(dir / "title.png") << "picture";
    }
    // Leaves the option and the environment unset, so the search itself is exercised. Tests that
    // need a named folder add it to their own copy.
    DataDirPlaces places() const {
        DataDirPlaces p;
        p.executableDir = (root_ / "games").string();
        p.buildTreeRelative = "../build/assets";
        p.installedRelative = "../share/games/arcwing";
        p.configuredDir = (root_ / "prefix/share/games/arcwing").string();
        return p;
    }
    fs::path root_;
};

// The folders are filled from the last place searched to the first, so each new one must outrank
// those already filled. The other way round, the first would hide the rest.
TEST_F(DataDirFixture, FirstFolderHoldingTheGamesFilesWins) {
    putGameFile(root_ / "prefix/share/games/arcwing");
    // build/assets already exists at this point but is empty, so this also shows that a searched
    // folder without the game's files is passed over.
    EXPECT_EQ(findDataDir(places()).dir, (root_ / "prefix/share/games/arcwing").string());
    putGameFile(root_ / "share/games/arcwing");
    EXPECT_EQ(findDataDir(places()).dir, (root_ / "share/games/arcwing").string());
    putGameFile(root_ / "build/assets");
    EXPECT_EQ(findDataDir(places()).dir, (root_ / "build/assets").string());
}

TEST_F(DataDirFixture, NothingFoundListsEveryPlaceLookedAt) {
    const DataDirResult result = findDataDir(places());
    EXPECT_FALSE(result.found());
    const std::string message = describeFailedSearch("arcwing", result);
    // Each text is joined directly to root_, so a match ties the full path to its reason. The
    // installed place therefore can't be satisfied by the line for the prefix.
    for (const char* place : {"/build/assets (beside the program, in its build tree)",
                              "/share/games/arcwing (installed beside the program)",
                              "/prefix/share/games/arcwing (the configured install location)"}) {
        EXPECT_NE(message.find(root_.string() + place), std::string::npos) << message;
    }
    EXPECT_NE(message.find("--data DIR"), std::string::npos) << message;
}

TEST_F(DataDirFixture, NamedFolderIsNeverPassedOver) {
    putGameFile(root_ / "share/games/arcwing");
    DataDirPlaces named = places();
    named.fromEnvironment = (root_ / "build/assets").string();  // a folder, but empty
    EXPECT_EQ(findDataDir(named).dir, (root_ / "build/assets").string());

    // The option outranks the environment even when its folder is missing. The search then fails,
    // although the environment names an existing folder and the installed one holds the game's
    // files.
    named.fromOption = (root_ / "missing").string();
    const DataDirResult result = findDataDir(named);
    EXPECT_FALSE(result.found());
    EXPECT_NE(describeFailedSearch("arcwing", result).find("given with --data: not a folder"),
              std::string::npos);
}

// The programs themselves, started from a folder unrelated to the game.
class ProgramsAwayFromTheirData : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/arcwing-elsewhere-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        here_ = pattern;
    }
    void TearDown() override { fs::remove_all(here_); }
    // The && keeps the program from running in the wrong folder if cd fails. Unsetting
    // ARCWING_DATA_DIR stops a value from the tester's own shell deciding the search, and the
    // dummy drivers let SDL start without a display or sound device. The command follows env's own
    // assignments, so it may begin with further ones.
    std::string inHere(const std::string& command) const {
        return "cd '" + here_.string() + "' && env -u ARCWING_DATA_DIR SDL_VIDEODRIVER=dummy " +
               "SDL_AUDIODRIVER=dummy " + command;
    }
    fs::path here_;
};

TEST_F(ProgramsAwayFromTheirData, RunnerFindsTheBuildTreesData) {
    const CommandOutcome o = runCommand(inHere(std::string(ARCWING_REPLAY) + " --frames 2"));
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(fs::is_empty(here_));
}

TEST_F(ProgramsAwayFromTheirData, CopiedRunnerWithNoDataNearbyNamesEveryPlace) {
    // Copying moves the program's own folder, so the places relative to it no longer lead into the
    // build tree.
    fs::copy_file(ARCWING_REPLAY_FILE, here_ / "arcwing-replay");
    // Nothing separates ARCWING_EMULATOR from "./", so it must be empty or end in a space.
    const CommandOutcome o =
        runCommand(inHere(std::string(ARCWING_EMULATOR) + "./arcwing-replay --frames 2"));
    // The configured location doesn't depend on where the program lies, so a real installation
    // there lets the copy succeed and leaves no failure to check.
    if (o.status == 0) {
        GTEST_SKIP() << "the game is installed under the configured prefix on this machine";
    }
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.output.find("cannot find the game's pictures and sounds"), std::string::npos)
        << o.output;
    EXPECT_NE(o.output.find("(beside the program, in its build tree)"), std::string::npos);
    EXPECT_NE(o.output.find("(installed beside the program)"), std::string::npos);
    EXPECT_NE(o.output.find("(the configured install location)"), std::string::npos);
}

TEST_F(ProgramsAwayFromTheirData, GameTakesTheDataFolderFromTheEnvironment) {
    // env applies -u before its assignments, so the value given here is the one the game sees.
    const CommandOutcome o = runCommand(inHere(std::string("ARCWING_DATA_DIR='") + here_.string() +
                                               "/nowhere' " + ARCWING_DESKTOP_BIN));
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.output.find(here_.string() + "/nowhere (from ARCWING_DATA_DIR: not a folder)"),
              std::string::npos)
        << o.output;
}

}  // namespace
}  // namespace arcwing
