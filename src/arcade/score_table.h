// The table of the ten best scores, kept in a plain text file a person can read: one entry a
// line, best first, with the initials, the date and the recorded run the score was made in.
#pragma once

#include <set>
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

    // Takes out the entry of the same game (see sameGame), if there is one.
    void remove(const ScoreEntry& entry);
    // The place of the entry of the same game, or -1.
    int find(const ScoreEntry& entry) const;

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

// Puts entry among entries, in place of the one of the same game (see sameGame).
void putScoreEntry(std::vector<ScoreEntry>& entries, const ScoreEntry& entry);

// Whether two entries are of the same game: the same run, the same frame of it and the same
// score (the initials may differ: a score is kept at once, and its initials follow).
bool sameGame(const ScoreEntry& a, const ScoreEntry& b);

// Reading the table at start: a missing file is an empty table; a damaged one (or one larger
// than any honest table) is set aside under a new name and a fresh table starts; one that
// cannot be read at all is left alone and not written over. Problems are reported as warnings
// that name the file. Read-only (watching) never moves or writes anything.
struct ScoreLoad {
    ScoreTable table;
    std::vector<std::string> warnings;
    bool mayWrite = true;  // false: saving would replace a file that was never read
    bool clean = true;     // the file was missing or read whole and good
};
enum class ScoreAccess { ReadOnly, Player };
ScoreLoad loadScoreTable(const std::string& path, ScoreAccess access = ScoreAccess::Player);

// The lock file every window takes before it reads the table to change it: "<path>.lock".
std::string scoreLockPath(const std::string& path);

// Puts one entry into the table on the disk: under the lock, the file is read again (another
// window may have saved since), the entry of the same game is replaced or the entry inserted,
// and the file is replaced atomically, private to the player. A damaged file is set aside and
// `fallback` (the table this window knew) stands in for it. The table as saved and the
// entry's place in it (-1: it no longer enters) are returned; error says what went wrong.
struct ScoreSave {
    ScoreTable table;
    int place = -1;
    std::string error;
};
ScoreSave saveScoreEntry(const std::string& path, const ScoreEntry& entry,
                         const ScoreTable& fallback);
// The same for several entries at once (scores that could not be saved before, and the
// new one last); place is the last entry's.
ScoreSave saveScoreEntries(const std::string& path, const std::vector<ScoreEntry>& entries,
                           const ScoreTable& fallback);

// Whether the table reads whole and good, or is simply not there yet (no file, and no link
// to a missing one): only then does it say for certain which recorded runs it names.
bool tableReadsCleanly(const std::string& path);

// Scores that could not be saved when the program quit wait in "<path>.unsaved", in the
// table's own format, for the next start to put them in the table.
std::string unsavedScoresPath(const std::string& path);
// Adds entries to that file (replacing those of the same games); empty or what went wrong.
std::string keepUnsavedScores(const std::string& path, const std::vector<ScoreEntry>& entries);
// At start: the waiting scores go into the table, and the side file is removed once they
// are saved. Returns warnings (none when there was nothing waiting).
std::vector<std::string> mergeUnsavedScores(const std::string& path, ScoreTable& table);

// Writes the table atomically; returns an empty string or what went wrong.
std::string saveScoreTable(const std::string& path, const ScoreTable& table);

// The recorded runs that any table in the folder of `path` names: the table itself, the
// scores waiting to be saved and every table set aside beside it ("scores.corrupt",
// "scores.corrupt-2", ...), damaged or not, beside the link and beside its target when the
// table is a link. The files are read as a stream, whatever their size; any that is not a
// regular file is passed over.
std::set<std::string> runsNamedByTables(const std::string& path);

// Whether a file name is one a table entry may point at: no folders, nothing hidden.
bool isPlainRunName(const std::string& name);

}  // namespace arcwing
