// The table of the ten best scores, kept in a plain text file a person can read: one entry a
// line, best first, with the initials, the date and the recorded run the score was made in.
#pragma once

#include <string>
#include <vector>

namespace arcwing {

// Letters an initial can take, in the order the directions step through them.
inline constexpr char kInitialLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.-";
inline constexpr int kInitialLetterCount = sizeof kInitialLetters - 1;

struct ScoreEntry {
    long score = 0;
    std::string initials;  // three of kInitialLetters
    std::string date;      // YYYY-MM-DD
    std::string run;       // file name of the recorded run in the replay folder, or "-"
    long gameFrame = 0;    // frame of that run at which the game began
};

class ScoreTable {
  public:
    static constexpr int kEntries = 10;

    const std::vector<ScoreEntry>& entries() const { return entries_; }

    // The place (0 = best) a score would take, or -1 when it does not enter the table. A
    // score equal to an entry's goes below it: the earlier entry keeps its place.
    int placeFor(long score) const;

    // Puts the entry at its place, dropping the eleventh; returns the place or -1.
    int insert(const ScoreEntry& entry);

    // Entries in the order given, best first; equal scores keep their order.
    void assign(std::vector<ScoreEntry> entries);

  private:
    std::vector<ScoreEntry> entries_;
};

// The file's text for a table, with a comment line naming the columns.
std::string formatScoreTable(const ScoreTable& table);

struct ScoreParseResult {
    ScoreTable table;
    std::string error;  // "line N: what"; empty when the text is a good table
};
ScoreParseResult parseScoreTable(const std::string& text);

// Reading the table at start: a missing file is an empty table; a damaged one is set aside
// under a new name and a fresh table starts; one that cannot be read at all is left alone
// and not written over. Problems are reported as warnings that name the file.
struct ScoreLoad {
    ScoreTable table;
    std::vector<std::string> warnings;
    bool mayWrite = true;  // false: saving would replace a file that was never read
};
ScoreLoad loadScoreTable(const std::string& path);

// Writes the table atomically; returns an empty string or what went wrong.
std::string saveScoreTable(const std::string& path, const ScoreTable& table);

// Whether a file name is one a table entry may point at: no folders, nothing hidden.
bool isPlainRunName(const std::string& name);

}  // namespace arcwing
