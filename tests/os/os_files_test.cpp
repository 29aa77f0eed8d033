// The operating system's file calls keep their promises on every system the game runs on (the
// Windows build runs this file under Wine too): a replaced file is the old one or the new one,
// two writers sharing a lock lose no update (the second waits for the first), a damaged file
// is set aside under a new name and never overwritten, a recording's file is created only
// where no file is and is known to be in use while it is written, a crash's leftover
// temporaries are cleared without touching a save in progress, and all of it in a folder
// whose name has spaces and letters outside ASCII.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "os/os.h"

namespace arcwing {
namespace {

namespace fs = std::filesystem;

// A fresh folder, named with a space and non-ASCII letters, under the system's temporary
// folder; removed afterwards.
class OsFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> serial{0};
        const std::string name = "arcwing-os-test " + std::to_string(serial++) + "-" +
                                 std::to_string(std::random_device{}()) + " Spielstände é";
        dir_ = (fs::temp_directory_path() / fs::u8path(name)).u8string();
        ASSERT_EQ(makeFolders(dir_ + "/nested/deeper"), "");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(fs::u8path(dir_), ignored);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string read(const std::string& name) const {
        std::string text;
        std::string problem;
        EXPECT_EQ(readWholeFile(path(name), text, problem), ReadOutcome::Read) << name;
        return text;
    }
    // The folder's names, sorted, without "." and "..".
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const std::string& name : listFolder(dir_)) {
            if (name != "." && name != "..") {
                found.push_back(name);
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    std::string dir_;
};

TEST_F(OsFolder, ReplacingLeavesTheNewFileAndNothingBeside) {
    using Names = std::vector<std::string>;
    std::string error;
    ASSERT_TRUE(replaceFile(path("scores"), "first\n", error)) << error;
    ASSERT_TRUE(replaceFile(path("scores"), "second\n", error)) << error;
    EXPECT_EQ(read("scores"), "second\n") << "replaced, byte for byte (no CRLF)";
    ASSERT_TRUE(replaceFile(path("made/on/the way/arcwing.ini"), "[display]\n", error)) << error;
    EXPECT_EQ(read("made/on/the way/arcwing.ini"), "[display]\n") << "missing folders are made";
    EXPECT_EQ(names(), (Names{"made", "nested", "scores"})) << "no temporary file is left";

    // A file that cannot be replaced (a folder has its name) stays as it was.
    EXPECT_FALSE(replaceFile(path("nested"), "text", error));
    EXPECT_NE(error.find("nested"), std::string::npos) << error;
    EXPECT_EQ(names(), (Names{"made", "nested", "scores"}));
}

TEST_F(OsFolder, TwoWritersSharingTheLockLoseNoUpdate) {
    // Two game windows counting into one file, each read-modify-write under the lock.
    constexpr int kEach = 60;
    std::string error;
    ASSERT_TRUE(replaceFile(path("count"), "0", error)) << error;
    std::atomic<int> failures{0};
    auto writer = [&] {
        for (int i = 0; i < kEach; ++i) {
            FileLock lock(path("count.lock"));
            if (!lock.held()) {
                ++failures;
                continue;
            }
            std::string text;
            std::string problem;
            std::string writeError;
            if (readWholeFile(path("count"), text, problem) != ReadOutcome::Read ||
                !replaceFile(path("count"), std::to_string(std::stoi(text) + 1), writeError)) {
                ++failures;
            }
        }
    };
    std::thread first(writer);
    std::thread second(writer);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(read("count"), std::to_string(2 * kEach));
}

TEST_F(OsFolder, ASecondWriterWaitsForTheLockAndGivesUpOnAStuckOne) {
    auto first = std::make_unique<FileLock>(path("scores.lock"));
    ASSERT_TRUE(first->held()) << first->problem();

    // A window that cannot wait (or finds the lock stuck) is told so, naming the file.
    const FileLock impatient(path("scores.lock"), 50);
    EXPECT_FALSE(impatient.held());
    EXPECT_NE(impatient.problem().find("scores.lock"), std::string::npos) << impatient.problem();

    // Another window's save waits for the first to finish, then goes ahead.
    std::atomic<bool> trying{false};
    std::atomic<bool> acquired{false};
    std::string problem;
    std::thread second([&] {
        trying = true;
        const FileLock lock(path("scores.lock"));
        acquired = lock.held();
        problem = lock.problem();
    });
    while (!trying) {
        std::this_thread::yield();
    }
    // However slowly the second thread runs, it cannot hold the lock while the first does.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(acquired.load()) << "both windows held the lock at once";
    first.reset();
    second.join();
    EXPECT_TRUE(acquired.load()) << problem;
}

TEST_F(OsFolder, ARecordingBeingWrittenIsSeenAsSuchUntilItIsClosed) {
    EXPECT_FALSE(beingWritten(path("missing.input")));
    int handle = -1;
    std::string problem;
    ASSERT_EQ(createNewFile(path("run.input"), handle, problem), CreateOutcome::Created) << problem;
    EXPECT_FALSE(beingWritten(path("run.input"))) << "no lock taken yet";
    ASSERT_TRUE(holdWhileWriting(handle));
    ASSERT_TRUE(writeAll(handle, "60 fire\n", 8, problem)) << problem;
    EXPECT_TRUE(beingWritten(path("run.input"))) << "another window's pruning must keep off";
    // The lock keeps nobody from reading what is written so far (a watcher, a copy).
    EXPECT_EQ(read("run.input"), "60 fire\n");
    EXPECT_TRUE(beingWritten(path("run.input"))) << "looking did not take the lock away";
    closeHandle(handle);
    EXPECT_FALSE(beingWritten(path("run.input"))) << "a closed recording is finished";
    EXPECT_TRUE(removeFile(path("run.input"))) << "and can be pruned";
}

TEST_F(OsFolder, OnlyStaleTemporariesOfTheFileAreRemoved) {
    using Names = std::vector<std::string>;
    // A save cut off by a crash leaves its temporary beside the file; another window's save
    // may be writing one right now.
    std::string crashed;
    std::string inProgress;
    const int crashedHandle = createTemporaryBeside(path("scores"), crashed);
    const int inProgressHandle = createTemporaryBeside(path("scores"), inProgress);
    ASSERT_GE(crashedHandle, 0);
    ASSERT_GE(inProgressHandle, 0);
    ASSERT_NE(crashed, inProgress);
    EXPECT_EQ(crashed.rfind(path("scores") + kTemporaryMark, 0), 0u) << crashed;
    closeHandle(crashedHandle);
    closeHandle(inProgressHandle);
    const auto hoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    fs::last_write_time(fs::u8path(crashed), hoursAgo);
    // Old files that only look alike are the player's, or another file's temporaries.
    std::string error;
    const std::string lookalike = std::string("scores") + kTemporaryMark + "abcdefg";
    const std::string others = std::string("settings") + kTemporaryMark + "abcdef";
    for (const std::string& name : {lookalike, others}) {
        ASSERT_TRUE(replaceFile(path(name), "keep", error)) << error;
        fs::last_write_time(fs::u8path(path(name)), hoursAgo);
    }

    EXPECT_EQ(removeStaleTemporaries(path("scores"), 3600), 1);
    EXPECT_FALSE(pathExists(crashed));
    EXPECT_TRUE(pathExists(inProgress)) << "a young temporary may be another window's save";
    Names left{baseName(inProgress), "nested", lookalike, others};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(names(), left);
    EXPECT_EQ(removeStaleTemporaries(path("scores"), 3600), 0) << "nothing left to remove";
}

TEST_F(OsFolder, DamagedFilesAreSetAsideNeverOverwritten) {
    std::string error;
    ASSERT_TRUE(replaceFile(path("scores"), "damaged once", error)) << error;
    EXPECT_EQ(setAside(path("scores")), path("scores.corrupt"));
    ASSERT_TRUE(replaceFile(path("scores"), "damaged again", error)) << error;
    EXPECT_EQ(setAside(path("scores")), path("scores.corrupt-2"));
    EXPECT_EQ(read("scores.corrupt"), "damaged once") << "the first one kept whole";
    EXPECT_EQ(read("scores.corrupt-2"), "damaged again");
    EXPECT_FALSE(pathExists(path("scores")));
    EXPECT_EQ(setAside(path("scores")), "") << "nothing to set aside";
}

TEST_F(OsFolder, RecordingsAreCreatedOnlyWhereNoFileIs) {
    int handle = -1;
    std::string problem;
    ASSERT_EQ(createNewFile(path("run.input"), handle, problem), CreateOutcome::Created) << problem;
    ASSERT_TRUE(writeAll(handle, "# frames ????\n", 14, problem)) << problem;
    ASSERT_TRUE(writeAll(handle, "60 down fire\n", 13, problem)) << problem;
    // The header is filled in at the end; what follows it stays, and a later write still
    // goes to the end of the file.
    ASSERT_TRUE(writeAt(handle, "0060", 4, 9, problem)) << problem;
    ASSERT_TRUE(writeAll(handle, "61 up\n", 6, problem)) << problem;
    const int second = duplicateHandle(handle);
    ASSERT_GE(second, 0);
    closeHandle(handle);
    EXPECT_TRUE(syncToDisk(second, problem)) << problem;
    closeHandle(second);
    EXPECT_EQ(read("run.input"), "# frames 0060\n60 down fire\n61 up\n");

    EXPECT_EQ(createNewFile(path("run.input"), handle, problem), CreateOutcome::NameTaken);
    EXPECT_EQ(read("run.input"), "# frames 0060\n60 down fire\n61 up\n") << "left untouched";
}

TEST_F(OsFolder, FoldersWithLettersOutsideAsciiAreEnteredAndListed) {
    const std::string before = currentFolder();
    ASSERT_TRUE(enterFolder(dir_ + "/nested"));
    EXPECT_EQ(fs::u8path(currentFolder()), fs::u8path(dir_ + "/nested").make_preferred());
    std::string error;
    ASSERT_TRUE(replaceFile("Rückblick.input", "ü", error)) << error;
    EXPECT_TRUE(enterFolder(before));
    std::vector<std::string> inside = listFolder(dir_ + "/nested");
    EXPECT_NE(std::find(inside.begin(), inside.end(), "Rückblick.input"), inside.end());
    EXPECT_EQ(read("nested/Rückblick.input"), "ü");
    EXPECT_EQ(folderWritable(dir_ + "/nested"), "");
    EXPECT_TRUE(removeFile(path("nested/Rückblick.input")));
    EXPECT_FALSE(pathExists(path("nested/Rückblick.input")));
}

}  // namespace
}  // namespace arcwing
