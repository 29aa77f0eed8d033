// The high-score table: its order (equal scores keep the earlier entry above), its text,
// and what happens to missing, damaged, unreadable and unwritable files.
#include "arcade/score_table.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "arcade/player_files.h"
#include "arcade/temp_folder.h"

namespace arcwing {
namespace {

using testing::readText;
using testing::TempFolder;
using testing::writeText;

ScoreEntry entry(long score, const char* initials, const char* run = "") {
    return ScoreEntry{score, initials, "2026-12-15", run, 0};
}

// File permissions do not stop root (as CI runs the tests): while one of these lives, this
// thread works without the two capabilities that let root past them, so an unreadable file or
// an unwritable folder refuses it as it refuses a player. Taken back when it goes.
class PermissionsApplyToRoot {
  public:
    PermissionsApplyToRoot() {
        if (geteuid() != 0) {
            return;
        }
        if (syscall(SYS_capget, &header_, saved_) != 0) {
            return;
        }
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~PermissionsApplyToRoot() {
        if (lowered_) {
            syscall(SYS_capset, &header_, saved_);
        }
    }
    PermissionsApplyToRoot(const PermissionsApplyToRoot&) = delete;
    PermissionsApplyToRoot& operator=(const PermissionsApplyToRoot&) = delete;
    // True when permissions now apply to this thread (always for a player).
    bool apply() const { return geteuid() != 0 || lowered_; }

  private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

std::string order(const ScoreTable& table) {
    std::string text;
    for (const ScoreEntry& e : table.entries()) text += e.initials + " ";
    return text;
}

TEST(ScoreTable, BestFirstAndEqualScoresKeepTheEarlierEntryAbove) {
    ScoreTable table;
    EXPECT_EQ(table.insert(entry(500, "AAA")), 0);
    EXPECT_EQ(table.insert(entry(900, "BBB")), 0);
    EXPECT_EQ(table.insert(entry(500, "CCC")), 2);  // ties AAA, goes below it
    EXPECT_EQ(table.insert(entry(700, "DDD")), 1);
    EXPECT_EQ(order(table), "BBB DDD AAA CCC ");
    EXPECT_EQ(table.insert(entry(0, "ZZZ")), -1) << "no score, no entry";
}

TEST(ScoreTable, TenEntriesAtMostAndATieWithTheLastDoesNotEnter) {
    ScoreTable table;
    for (int i = 0; i < 10; ++i) {
        const std::string initials(3, static_cast<char>('A' + i));
        table.insert(entry(1000 - 10 * i, initials.c_str()));
    }
    ASSERT_EQ(table.entries().size(), 10u);
    EXPECT_EQ(table.placeFor(910), -1) << "ties the tenth: the earlier entry keeps it";
    EXPECT_EQ(table.placeFor(911), 9);
    EXPECT_EQ(table.insert(entry(995, "NEW")), 1);
    ASSERT_EQ(table.entries().size(), 10u);
    EXPECT_EQ(table.entries().back().initials, "III") << "the old tenth dropped off";
}

TEST(ScoreTable, TextRoundTripAndHandEditedOrderIsSortedStably) {
    ScoreTable table;
    table.insert({123450, "ABC", "2026-12-15", "2026-12-15_20-01-02.input", 3456});
    table.insert({99, "..-", "2026-01-02", "", 0});
    const ScoreParseResult back = parseScoreTable(formatScoreTable(table));
    ASSERT_EQ(back.error, "");
    ASSERT_EQ(back.table.entries().size(), 2u);
    EXPECT_EQ(back.table.entries()[0].run, "2026-12-15_20-01-02.input");
    EXPECT_EQ(back.table.entries()[0].gameFrame, 3456);
    EXPECT_EQ(back.table.entries()[1].initials, "..-");
    EXPECT_EQ(back.table.entries()[1].run, "");

    const ScoreParseResult edited = parseScoreTable(
        "5 AAA 2026-12-15 - 0\n"
        "# a comment\n"
        "\n"
        "9 BBB 2026-12-15 - 0\n"
        "5 CCC 2026-12-15 - 0  # same score as AAA, further down\n");
    ASSERT_EQ(edited.error, "");
    EXPECT_EQ(order(edited.table), "BBB AAA CCC ");
}

TEST(ScoreTable, DamagedLinesAreNamed) {
    struct Case {
        const char* name;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"missing column", "5 AAA 2026-12-15 -\n", "line 1: expected"},
        {"extra column", "5 AAA 2026-12-15 - 0 x\n", "line 1: expected"},
        {"score", "# c\n5x AAA 2026-12-15 - 0\n", "line 2: score \"5x\""},
        {"negative score", "-5 AAA 2026-12-15 - 0\n", "line 1: score"},
        {"huge score", "99999999999 AAA 2026-12-15 - 0\n", "line 1: score"},
        {"short initials", "5 AB 2026-12-15 - 0\n", "line 1: initials \"AB\""},
        {"lower case", "5 abc 2026-12-15 - 0\n", "line 1: initials"},
        {"date", "5 ABC 2026-13-15 - 0\n", "line 1: date"},
        {"run with a folder", "5 ABC 2026-12-15 ../../etc/passwd 0\n", "line 1: run"},
        {"hidden run", "5 ABC 2026-12-15 .x 0\n", "line 1: run"},
        {"frame", "5 ABC 2026-12-15 - -1\n", "line 1: frame"},
        {"binary", "\x01\x02\x03\n", "line 1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScoreParseResult parsed = parseScoreTable(c.text);
        EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
        EXPECT_TRUE(parsed.table.entries().empty());
    }
}

// Files on disk: what loading leaves behind and whether the session may save.
TEST(ScoreTableFile, LoadingCases) {
    struct Case {
        const char* name;
        const char* contents;  // nullptr: no file
        bool unreadable;
        bool isFolder;
        size_t entries;
        const char* warning;  // the start of the one warning after the path, or nullptr
        bool mayWrite;
        bool setAside;
    };
    const Case cases[] = {
        {"missing", nullptr, false, false, 0, nullptr, true, false},
        {"empty", "", false, false, 0, nullptr, true, false},
        {"good", "7 ABC 2026-12-15 - 0\n", false, false, 1, nullptr, true, false},
        {"damaged", "7 ABC 2026-12-15 - 0\ngarbage\n", false, false, 0, ":2: expected", true, true},
        {"unreadable", "7 ABC 2026-12-15 - 0\n", true, false, 0, ": cannot be read", false, false},
        {"a folder", nullptr, false, true, 0, ": cannot be read", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PermissionsApplyToRoot asPlayer;
        ASSERT_TRUE(asPlayer.apply()) << "cannot make file permissions apply to root";
        TempFolder dir;
        const std::string path = dir / "scores";
        if (c.contents) {
            writeText(path, c.contents);
        }
        if (c.unreadable) {
            chmod(path.c_str(), 0);
        }
        if (c.isFolder) {
            mkdir(path.c_str(), 0755);
        }
        const ScoreLoad load = loadScoreTable(path);
        EXPECT_EQ(load.table.entries().size(), c.entries);
        EXPECT_EQ(load.mayWrite, c.mayWrite);
        if (c.warning == nullptr) {
            EXPECT_TRUE(load.warnings.empty()) << load.warnings.front();
        } else {
            ASSERT_EQ(load.warnings.size(), 1u);
            EXPECT_EQ(load.warnings[0].rfind(path + c.warning, 0), 0u) << load.warnings[0];
        }
        struct stat info {};
        EXPECT_EQ(stat((path + ".corrupt").c_str(), &info) == 0, c.setAside);
        if (c.setAside) {
            EXPECT_EQ(readText(path + ".corrupt"), c.contents) << "kept byte for byte";
            EXPECT_NE(load.warnings[0].find(path + ".corrupt"), std::string::npos);
        }
    }
}

TEST(ScoreTableFile, SettingAsideNeverOverwritesAnEarlierOne) {
    TempFolder dir;
    const std::string path = dir / "scores";
    writeText(path + ".corrupt", "first damaged table\n");
    writeText(path, "second damaged table\n");
    const ScoreLoad load = loadScoreTable(path);
    EXPECT_EQ(readText(path + ".corrupt"), "first damaged table\n");
    EXPECT_EQ(readText(path + ".corrupt-2"), "second damaged table\n");
    ASSERT_EQ(load.warnings.size(), 1u);
    EXPECT_NE(load.warnings[0].find("scores.corrupt-2"), std::string::npos);
}

TEST(ScoreTableFile, SavedAtomicallyAndAnUnwritableFolderIsReported) {
    TempFolder dir;
    const std::string path = dir / "scores";
    ScoreTable table;
    table.insert(entry(42, "ABC"));
    EXPECT_EQ(saveScoreTable(path, table), "");
    EXPECT_EQ(loadScoreTable(path).table.entries().size(), 1u);
    EXPECT_EQ(testing::listFolder(dir.path()), "scores scores.lock ")
        << "no temporary left beside it";

    chmod(dir.path().c_str(), 0555);
    table.insert(entry(43, "DEF"));
    {
        const PermissionsApplyToRoot asPlayer;
        ASSERT_TRUE(asPlayer.apply()) << "cannot make file permissions apply to root";
        const std::string problem = saveScoreTable(path, table);
        EXPECT_NE(problem.find("cannot write beside"), std::string::npos) << problem;
    }
    chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(loadScoreTable(path).table.entries().size(), 1u) << "the old table is whole";
}

// A damaged table the player keeps elsewhere behind a link: the file it leads to is set
// aside beside itself, and the link still leads to the table, fresh.
TEST(ScoreTableFile, ADamagedTableBehindALinkKeepsTheLink) {
    TempFolder dir;
    mkdir((dir / "dotfiles").c_str(), 0755);
    const std::string path = dir / "scores";
    writeText(dir / "dotfiles/scores", "garbage\n");
    ASSERT_EQ(symlink("dotfiles/scores", path.c_str()), 0);
    const ScoreLoad load = loadScoreTable(path);
    ASSERT_EQ(load.warnings.size(), 1u);
    EXPECT_NE(load.warnings[0].find(dir / "dotfiles/scores.corrupt"), std::string::npos)
        << load.warnings[0];
    char target[256] = {};
    ASSERT_GT(readlink(path.c_str(), target, sizeof target - 1), 0) << "still a link";
    EXPECT_STREQ(target, "dotfiles/scores");
    EXPECT_EQ(readText(dir / "dotfiles/scores.corrupt"), "garbage\n");
    EXPECT_TRUE(tableReadsCleanly(path));
    EXPECT_EQ(saveScoreEntry(path, entry(50, "NEW"), load.table).error, "");
    EXPECT_NE(readText(dir / "dotfiles/scores").find("50 NEW"), std::string::npos);
}

// Pruning trusts the table only when it reads cleanly: a link to a missing file (a drive not
// mounted) or a FIFO says nothing of the runs the real table names. Neither hangs.
TEST(ScoreTableFile, OnlyACleanTableMayLetRunsBePruned) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        bool clean;
    };
    const Case cases[] = {
        {"missing", [](const std::string&) {}, true},
        {"good", [](const std::string& p) { writeText(p, "7 ABC 2026-12-15 - 0\n"); }, true},
        {"damaged", [](const std::string& p) { writeText(p, "garbage\n"); }, false},
        {"a link to a missing file",
         [](const std::string& p) {
             ASSERT_EQ(symlink("/nonexistent/drive/scores", p.c_str()), 0);
         },
         false},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string path = dir / "scores";
        c.make(path);
        EXPECT_EQ(tableReadsCleanly(path), c.clean);
        if (std::string(c.name) != "damaged") {  // loading would set that one aside
            EXPECT_EQ(loadScoreTable(path).clean, c.clean);
        }
    }
    // A FIFO among the tables set aside is passed over.
    TempFolder dir;
    writeText(dir / "scores", "7 ABC 2026-12-15 2026-12-15_20-01-02-01.input 0\n");
    ASSERT_EQ(mkfifo((dir / "scores.corrupt-2").c_str(), 0600), 0);
    EXPECT_EQ(runsNamedByTables(dir / "scores"),
              std::set<std::string>{"2026-12-15_20-01-02-01.input"});
}

// Scores that could not be saved at quit wait in a side file, which the runs they name are
// safe by, and the next start puts them in the table and removes it.
TEST(ScoreTableFile, ScoresLeftUnsavedAreMergedAtTheNextStart) {
    TempFolder dir;
    const std::string path = dir / "scores";
    writeText(path, "100 OLD 2026-12-15 - 0\n");
    ScoreEntry first = entry(300, "...", "2026-12-15_20-01-02-01.input");
    ScoreEntry second = entry(200, "BBB", "2026-12-15_20-01-02-01.input");
    second.gameFrame = 900;
    EXPECT_EQ(keepUnsavedScores(path, {first}), "");
    first.initials = "AAA";  // the letters came later: the same game, kept once
    EXPECT_EQ(keepUnsavedScores(path, {first, second}), "");
    EXPECT_EQ(runsNamedByTables(path), std::set<std::string>{"2026-12-15_20-01-02-01.input"});
    ScoreTable table = loadScoreTable(path).table;
    const std::vector<std::string> warnings = mergeUnsavedScores(path, table);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(order(table), "AAA BBB OLD ");
    EXPECT_EQ(order(loadScoreTable(path).table), "AAA BBB OLD ");
    struct stat info {};
    EXPECT_NE(stat(unsavedScoresPath(path).c_str(), &info), 0) << "the side file is gone";
    EXPECT_TRUE(mergeUnsavedScores(path, table).empty()) << "nothing waits any more";
}

}  // namespace
}  // namespace arcwing
