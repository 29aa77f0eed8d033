// The player's files as the game replaces and refuses them: a symbolic link is followed and
// stays a link, the file keeps its permissions (a new table is private), and files larger
// than any honest one are refused with a message naming them, never moved by a reader.
#include "arcade/player_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <functional>

#include "arcade/score_table.h"
#include "arcade/temp_folder.h"
#include "arcade/settings.h"

namespace arcwing {
namespace {

using testing::listFolder;
using testing::readText;
using testing::TempFolder;
using testing::writeText;

mode_t modeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

bool isLink(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Saves through the game's own calls: the score table, or one setting.
void saveScores(const std::string& path) {
    ScoreTable table;
    table.insert(ScoreEntry{4242, "ABC", "2026-12-15", "", 0});
    EXPECT_EQ(saveScoreTable(path, table), "");
}
void saveSetting(const std::string& path) {
    std::string error;
    EXPECT_TRUE(saveDisplaySetting(path, "presentation", "wide", error)) << error;
}

TEST(PlayerFiles, ReplacingFollowsLinksAndKeepsTheMode) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> save;
        const char* link;  // what the player's name points at ("" : no link, a file of its own)
        mode_t before;     // 0: no file yet
        mode_t after;
        const char* saved;  // text the saved file holds
    };
    const Case cases[] = {
        {"scores through an absolute link, private", saveScores, "/", 0600, 0600, "4242 ABC"},
        {"settings through a relative link, group-readable", saveSetting, "dotfiles/arcwing.ini",
         0640, 0640, "presentation = wide"},
        {"scores through a dangling link", saveScores, "dotfiles/scores", 0, 0600, "4242 ABC"},
        {"a new score table is private", saveScores, "", 0, 0600, "4242 ABC"},
        {"a new settings file", saveSetting, "", 0, 0644, "presentation = wide"},
        {"an existing settings file keeps its mode", saveSetting, "", 0600, 0600,
         "presentation = wide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        writeText(dir / "home/placeholder", "");
        writeText(dir / "dotfiles/placeholder", "");
        const std::string path = dir / "home/file";
        std::string target = path;
        if (*c.link != '\0') {
            target = c.link[0] == '/' ? dir / "dotfiles/target" : dir / c.link;
            const std::string pointer = c.link[0] == '/' ? target : "../" + std::string(c.link);
            ASSERT_EQ(symlink(pointer.c_str(), path.c_str()), 0);
        }
        if (c.before != 0) {
            writeText(target, "[display]\npresentation = upright\n");
            chmod(target.c_str(), c.before);
        }
        c.save(path);
        EXPECT_EQ(isLink(path), *c.link != '\0') << "a link stays a link";
        EXPECT_NE(readText(target).find(c.saved), std::string::npos) << readText(target);
        EXPECT_EQ(modeOf(target), c.after);
        // Nothing else beside either: no temporary, no regular file in the link's place.
        std::string dotfiles = "placeholder ";
        if (target != path) {
            const std::string name = baseName(target);
            dotfiles = name < "placeholder" ? name + " " + dotfiles : dotfiles + name + " ";
        }
        EXPECT_EQ(listFolder(dir / "dotfiles"), dotfiles);
        EXPECT_EQ(listFolder(dir / "home"), "file placeholder ");
    }
}

// Files larger than any honest one are refused with a message naming the file; the game sets
// a damaged table aside, a reader (watching) never moves or writes one.
TEST(PlayerFiles, OversizedFilesAreRefusedByName) {
    const std::string huge(2 * kPlayerFileLimit, '7');
    TempFolder dir;
    const std::string scores = dir / "scores";
    const std::string settings = dir / "arcwing.ini";

    writeText(scores, huge);
    const ScoreLoad reading = loadScoreTable(scores, ScoreAccess::ReadOnly);
    ASSERT_EQ(reading.warnings.size(), 1u);
    EXPECT_EQ(reading.warnings[0].rfind(scores + ": larger than 1 MB", 0), 0u)
        << reading.warnings[0];
    EXPECT_EQ(listFolder(dir.path()), "scores ") << "a reader moves and writes nothing";
    EXPECT_EQ(readText(scores).size(), huge.size());

    const ScoreLoad playing = loadScoreTable(scores);
    ASSERT_EQ(playing.warnings.size(), 1u);
    EXPECT_NE(playing.warnings[0].find("kept as " + scores + ".corrupt"), std::string::npos)
        << playing.warnings[0];
    EXPECT_TRUE(playing.mayWrite);
    EXPECT_EQ(readText(scores + ".corrupt").size(), huge.size()) << "kept whole";

    writeText(settings, "[display]\nfullscreen = yes\n" + huge);
    std::vector<std::string> warnings;
    const Settings loaded = loadSettings(settings, warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind(settings + ": larger than 1 MB", 0), 0u) << warnings[0];
    EXPECT_FALSE(loaded.screen.fullscreen) << "the defaults apply";
    std::string error;
    EXPECT_FALSE(saveDisplaySetting(settings, "fullscreen", "no", error));
    EXPECT_NE(error.find(settings), std::string::npos) << error;
    EXPECT_EQ(readText(settings).size(), huge.size() + 27) << "left as it is";
}

// A FIFO, a socket or a device where a player's file should be is refused by name, at
// once: opening one for reading would wait for a writer that never comes.
TEST(PlayerFiles, AFifoIsRefusedWithoutWaiting) {
    TempFolder dir;
    const std::string path = dir / "arcwing.ini";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::string text, problem;
    EXPECT_EQ(readWholeFile(path, text, problem), ReadOutcome::Failed);
    EXPECT_EQ(problem, "it is a FIFO, not a regular file");
    std::vector<std::string> warnings;
    loadSettings(path, warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(path), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("FIFO"), std::string::npos) << warnings[0];
}

// A temporary file left by a crash in the middle of a save is removed at the next start,
// once it is old enough not to be another window's save in progress; nothing else is.
TEST(PlayerFiles, StaleTemporariesAreRemovedAndNothingElse) {
    TempFolder dir;
    const std::string path = dir / "scores";
    saveScores(path);
    const std::string old = path + kTemporaryMark + "a1B2c3";
    const std::string young = path + kTemporaryMark + "d4E5f6";
    for (const std::string& name : {old, young, path + ".backup", path + ".corrupt"}) {
        writeText(name, "x\n");
    }
    const timeval longAgo[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(utimes(old.c_str(), longAgo), 0);
    EXPECT_EQ(removeStaleTemporaries(path, 3600), 1);
    EXPECT_EQ(listFolder(dir.path()),
              "scores scores.arcwing-tmp-d4E5f6 scores.backup scores.corrupt ");
}

}  // namespace
}  // namespace arcwing
