// The run recorder: one file per run holding every event, forced to the disk at each game
// over (a killed process keeps its finished games), runs without a game not kept, and old
// runs pruned except those that hold a high score.
#include "arcade/run_recorder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <sstream>

#include "arcade/player_files.h"
#include "arcade/temp_folder.h"
#include "record/input_script.h"

namespace arcwing {
namespace {

using testing::readText;
using testing::TempFolder;
using testing::writeText;

constexpr std::time_t kNoon = 1'800'000'000;  // some time in 2027

std::vector<ScriptEvent> parse(const std::string& text) {
    std::istringstream in(text);
    ScriptParseResult parsed = parseInputScript(in);
    EXPECT_EQ(parsed.error, "");
    return parsed.events;
}

// The one name in a folder, or how many there are.
std::string onlyFile(const std::string& folder) {
    std::string names = testing::listFolder(folder);
    const std::size_t count = static_cast<std::size_t>(std::count(names.begin(), names.end(), ' '));
    if (count != 1) {
        return "(" + std::to_string(count) + " files)";
    }
    names.pop_back();
    return names;
}

TEST(RunRecorder, ARunWithoutAGameLeavesNoFile) {
    TempFolder dir;
    RunRecorder recorder(dir / "replays", kNoon, "0.1");
    EXPECT_EQ(recorder.prepare(), "");
    recorder.event(0, 9, true);
    recorder.event(3, 9, false);
    recorder.finish(100, 0);
    EXPECT_EQ(onlyFile(dir / "replays"), "(0 files)");
}

TEST(RunRecorder, WholeRunWithHeaderAndTheBestScore) {
    TempFolder dir;
    RunRecorder recorder(dir.path(), kNoon, "0.1");
    ASSERT_EQ(recorder.prepare(), "");
    recorder.event(0, 9, true);  // coin and start on the title, before any game
    recorder.event(1, 9, false);
    recorder.event(1, 8, true);
    recorder.gameBegan(2);
    recorder.event(2, 8, false);
    recorder.event(40, 12, true);
    recorder.gameEnded(900, 12340);
    recorder.event(1000, 8, true);
    recorder.gameBegan(1001);
    recorder.gameEnded(1800, 560);  // worse: the best stays
    recorder.finish(2000, 0xabc);

    EXPECT_EQ(recorder.fileName(), runFileStem(kNoon) + "-01.input");
    const std::string text = readText(dir / recorder.fileName());
    EXPECT_EQ(text.rfind("# Arcwing 0.1, a run recorded ", 0), 0u) << text;
    EXPECT_NE(text.find("# best score of the run:      12340\n"), std::string::npos) << text;
    EXPECT_NE(text.find("# frames: 2000, state 0000000000000abc"), std::string::npos);
    const std::vector<ScriptEvent> events = parse(text);
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].frame, 0);
    EXPECT_EQ(events[4].frame, 40);
    EXPECT_EQ(events[5].frame, 1000);
    EXPECT_TRUE(events[5].down);
}

// Runs begun in the same second get names of their own that sort in the order they were made.
TEST(RunRecorder, RunsInOneSecondGetNamesInTheOrderMade) {
    TempFolder dir;
    std::vector<std::unique_ptr<RunRecorder>> runs;
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        runs.push_back(std::make_unique<RunRecorder>(dir.path(), kNoon, "0.1"));
        runs.back()->prepare();
        runs.back()->gameBegan(0);
        names.push_back(runs.back()->fileName());
        EXPECT_TRUE(isRecordedRunName(names.back())) << names.back();
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, names);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

// A process killed at any moment leaves a file of whole lines that reads without an error,
// holding every finished game and all but the last second of the one being played.
TEST(RunRecorder, AKilledProcessKeepsItsFinishedGamesAndMostOfTheLast) {
    struct Case {
        const char* name;
        long killAt;  // frame of the second game the process is killed on
    };
    const Case cases[] = {
        {"at once after the game over", 501},
        {"within the second game's first second", 640},
        {"after some seconds of play, past any stdio buffer", 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RunRecorder recorder(dir.path(), kNoon, "0.1");
            recorder.prepare();
            recorder.event(0, 9, true);
            recorder.gameBegan(2);
            for (long frame = 3; frame < 500; ++frame) {
                recorder.event(frame, 12, frame % 2 == 0);
                recorder.frameDone(frame + 1);
            }
            recorder.gameEnded(500, 777);
            recorder.gameBegan(501);
            for (long frame = 501; frame < c.killAt; ++frame) {
                recorder.event(frame, 12, frame % 2 == 0);
                recorder.frameDone(frame + 1);
            }
            raise(SIGKILL);  // no destructor, no exit handlers
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string name = onlyFile(dir.path());
        ASSERT_TRUE(isRecordedRunName(name)) << name;
        const std::string text = readText(dir / name);
        EXPECT_EQ(text.back(), '\n') << "whole lines only";
        std::istringstream in(text);
        const ScriptParseResult parsed = parseInputScript(in);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.warning, "");
        const std::vector<ScriptEvent>& events = parsed.events;
        ASSERT_GE(events.size(), 498u);
        EXPECT_EQ(events[497].frame, 499) << "the last event before the game over is there";
        EXPECT_GE(events.back().frame, c.killAt - 61) << "at most the last second is lost";
        EXPECT_NE(text.find("# best score of the run:        777"), std::string::npos);
        EXPECT_NE(text.find("game over, score 777"), std::string::npos);
    }
}

TEST(RunRecorder, AnUnwritableFolderIsOneWarningAndNothingElse) {
    TempFolder dir;
    writeText(dir / "file", "not a folder");
    RunRecorder recorder(dir / "file/replays", kNoon, "0.1");
    const std::string warning = recorder.prepare();
    EXPECT_NE(warning.find("runs are not recorded"), std::string::npos) << warning;
    recorder.event(0, 9, true);
    recorder.gameBegan(1);
    recorder.gameEnded(2, 5);
    recorder.finish(3, 0);
    EXPECT_TRUE(recorder.takeWarnings().empty());
    EXPECT_FALSE(recorder.recording());
}

TEST(RunNames, OnlyTheRecordersOwnNames) {
    struct Case {
        const char* name;
        bool recorded;
    };
    const Case cases[] = {
        {"2026-12-15_20-01-02.input", true},  {"2026-12-15_20-01-02-2.input", true},
        {"2026-12-15_20-01-02.txt", false},   {"2026-12-15_20-01-02-.input", false},
        {"my-best-run.input", false},         {"2026-12-15_20-01-0x.input", false},
        {"2026-12-15 20-01-02.input", false}, {".input", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isRecordedRunName(c.name), c.recorded) << c.name;
}

// Files written at one time: the times in their names decide.
std::vector<RunFile> writtenAtOnce(const std::vector<std::string>& names) {
    std::vector<RunFile> files;
    for (const std::string& name : names) files.push_back({name, kNoon, false});
    return files;
}

TEST(RunPruning, OldestGoFirstButNeverARunWithAHighScore) {
    std::vector<std::string> names{"notes.txt", "my-best-run.input"};
    for (int day = 1; day <= 28; ++day) {
        char name[64];
        std::snprintf(name, sizeof name, "2026-11-%02d_10-00-00.input", day);
        names.emplace_back(name);
    }
    const std::vector<RunFile> files = writtenAtOnce(names);
    const std::set<std::string> kept{"2026-11-01_10-00-00.input", "2026-11-03_10-00-00.input"};
    const std::vector<std::string> doomed = runsToPrune(files, kept, 25, kNoon);
    const std::vector<std::string> expected{
        "2026-11-02_10-00-00.input", "2026-11-04_10-00-00.input", "2026-11-05_10-00-00.input"};
    EXPECT_EQ(doomed, expected);
    EXPECT_TRUE(runsToPrune(files, kept, 100, kNoon).empty());
    // More kept runs than the limit: every one of them stays.
    EXPECT_EQ(runsToPrune(files, kept, 1, kNoon).size(), 26u);
}

// Oldest first by when the run began, its counter read as a number: an older version's "-2"
// and "-10" (a second and a tenth run in the same second) come after the first run, in order.
TEST(RunPruning, OldestFirstByStartTimeNotBySpelling) {
    const std::vector<std::string> names{
        "2026-11-01_10-00-01-01.input", "2026-11-01_10-00-00-10.input",
        "2026-11-01_10-00-00-2.input", "2026-11-01_10-00-00.input", "2026-11-01_09-59-59-03.input"};
    const std::vector<std::string> expected{
        "2026-11-01_09-59-59-03.input", "2026-11-01_10-00-00.input", "2026-11-01_10-00-00-2.input",
        "2026-11-01_10-00-00-10.input", "2026-11-01_10-00-01-01.input"};
    EXPECT_EQ(runsToPrune(writtenAtOnce(names), {}, 0, kNoon), expected);
}

// Which of two runs goes when one must: by when each file was written, whatever its name
// says, and never one a game is still writing.
TEST(RunPruning, ByTheFilesOwnTimeAndNeverOneBeingWritten) {
    struct Case {
        const char* what;
        RunFile a, b;
        const char* doomed;  // "" : neither
    };
    const std::string future = "2031-01-01_10-00-00-01.input";  // a clock years ahead
    const std::string today = "2027-01-15_08-00-00-01.input";
    const Case cases[] = {
        {"named in the future, written long ago",
         {future, kNoon - 86400},
         {today, kNoon},
         "future"},
        {"named in the future, written in the future: a clock since put back",
         {future, kNoon + 86400 * 365},
         {today, kNoon},
         "future"},
        {"an older name written later (another time zone)",
         {"2026-01-01_23-00-00-01.input", kNoon},
         {today, kNoon - 60},
         "today"},
        {"the older one is still being written",
         {today, kNoon - 7200, true},
         {future, kNoon},
         "future"},
        {"both are being written", {today, kNoon - 7200, true}, {future, kNoon, true}, ""},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> doomed = runsToPrune({c.a, c.b}, {}, 1, kNoon);
        const std::string expected = std::string(c.doomed) == "future"  ? future
                                     : std::string(c.doomed) == "today" ? today
                                                                        : "";
        EXPECT_EQ(doomed.empty() ? "" : doomed.front(), expected) << c.what;
    }
}

TEST(RunPruning, DeletesFromTheFolderButNotARecordingStillOpen) {
    TempFolder dir;
    for (const char* name :
         {"2026-11-01_10-00-00.input", "2026-11-02_10-00-00.input", "2026-11-03_10-00-00.input",
          "2026-11-04_10-00-00.input", "mine.input"}) {
        writeText(dir / name, "0 9 down\n");
    }
    // Another window is still writing the oldest: it holds the recorder's lock.
    const int open = ::open((dir / "2026-11-02_10-00-00.input").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(open, 0);
    ASSERT_TRUE(holdWhileWriting(open));
    EXPECT_EQ(pruneRuns(dir.path(), {"2026-11-01_10-00-00.input"}, 2), 2);
    close(open);
    struct stat info {};
    EXPECT_EQ(stat((dir / "2026-11-01_10-00-00.input").c_str(), &info), 0);
    EXPECT_EQ(stat((dir / "2026-11-02_10-00-00.input").c_str(), &info), 0);
    EXPECT_NE(stat((dir / "2026-11-03_10-00-00.input").c_str(), &info), 0);
    EXPECT_NE(stat((dir / "2026-11-04_10-00-00.input").c_str(), &info), 0);
    EXPECT_EQ(stat((dir / "mine.input").c_str(), &info), 0);
}

// The recorder itself holds the lock while its file is open, and lets it go at the end.
TEST(RunPruning, ARecordingIsBeingWrittenUntilTheRunEnds) {
    TempFolder dir;
    RunRecorder recorder(dir.path(), kNoon, "test");
    ASSERT_EQ(recorder.prepare(), "");
    recorder.gameBegan(0);
    const std::string path = dir / recorder.fileName();
    EXPECT_TRUE(beingWritten(path));
    recorder.finish(10, 0);
    EXPECT_FALSE(beingWritten(path));
}

}  // namespace
}  // namespace arcwing
