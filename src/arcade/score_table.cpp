// High-score table: ordering, the text format, loading and saving.
#include "arcade/score_table.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sstream>

#include "arcade/player_files.h"
#include "arcade/run_recorder.h"
#include "arcade/settings.h"

namespace arcwing {
namespace {

// Bounds what the parser takes, not what insert accepts: a table line with a larger score makes
// the whole text fail to parse.
inline constexpr long kLargestScore = 999'999'999;

// The text must be one to ten digits, with no sign or spaces, so std::stoll cannot throw or
// overflow. The value is compared with largest before it is narrowed, because long may have only
// 32 bits. "0042" gives 42; "1000000000" passes the length test but is over kLargestScore, and out
// is left untouched.
bool wholeNumber(const std::string& text, long largest, long& out) {
    if (text.empty() || text.size() > 10 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const long long value = std::stoll(text);
    if (value > largest) {
        return false;
    }
    out = static_cast<long>(value);
    return true;
}

bool goodInitials(const std::string& text) {
    return text.size() == 3 && std::all_of(text.begin(), text.end(), [](char c) {
               // std::strchr also finds the terminating null of kInitialLetters, so without the
               // first test a null character would count as a letter.
               return c != '\0' && std::strchr(kInitialLetters, c) != nullptr;
           });
}

// The length is checked before any indexing, and every digit before std::stoi, which would throw
// on other text. Month and day are only held to their ranges, so a 31st of February passes.
bool goodDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    for (const int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace

// The name gets joined to a folder, so a slash or a leading dot (which covers "." and "..") is
// refused. Names run from 1 to 199 characters.
bool isPlainRunName(const std::string& name) {
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos &&
           name.size() < 200;
}

// Gives a zero-based place, or -1 when the score is not positive or the table is full of scores at
// least as good. Equal scores keep the earlier entry ahead: with 500, 300, 300 in the table, a new
// 300 gets place 3.
int ScoreTable::placeFor(long score) const {
    if (score <= 0) {
        return -1;
    }
    int place = 0;
    while (place < static_cast<int>(entries_.size()) && entries_[place].score >= score) {
        ++place;
    }
    return place < kEntries ? place : -1;
}

int ScoreTable::insert(const ScoreEntry& entry) {
    const int place = placeFor(entry.score);
    if (place < 0) {
        return -1;
    }
    entries_.insert(entries_.begin() + place, entry);
    // The new entry's place is below kEntries, so the one cut here is always the old last entry,
    // never the new one.
    if (static_cast<int>(entries_.size()) > kEntries) {
        entries_.resize(kEntries);
    }
    return place;
}

void ScoreTable::remove(const ScoreEntry& entry) {
    const int place = find(entry);
    if (place >= 0) {
        entries_.erase(entries_.begin() + place);
    }
}

// Entries are matched with sameGame, so remove also drops an entry whose initials or date differ
// from those of the one passed in.
int ScoreTable::find(const ScoreEntry& entry) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (sameGame(entries_[i], entry)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The list is not kept in order here; ScoreTable::assign sorts it later. Removing the old copies
// first means the newest initials and date win.
void putScoreEntry(std::vector<ScoreEntry>& entries, const ScoreEntry& entry) {
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const ScoreEntry& e) { return sameGame(e, entry); }),
                  entries.end());
    entries.push_back(entry);
}

// Initials and date are left out on purpose of the match: the same game saved again with other
// initials replaces its entry instead of standing in the table twice.
bool sameGame(const ScoreEntry& a, const ScoreEntry& b) {
    return a.score == b.score && a.run == b.run && a.gameFrame == b.gameFrame;
}

// The sort is stable, so equal scores stay in the order given and a table keeps its order through
// saving and loading. Cutting comes after sorting, so only the lowest scores are lost.
void ScoreTable::assign(std::vector<ScoreEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ScoreEntry& a, const ScoreEntry& b) { return a.score > b.score; });
    if (static_cast<int>(entries.size()) > kEntries) {
        entries.resize(kEntries);
    }
    entries_ = std::move(entries);
}

std::string formatScoreTable(const ScoreTable& table) {
    std::string text =
        "# Arcwing high scores, best first: score, initials, date, the recorded run it was\n"
        "# made in (a file in the replays folder) and the frame of that run its game began.\n";
    for (const ScoreEntry& e : table.entries()) {
        // An empty run is written as "-" because the parser needs exactly five words on a line; it
        // turns the dash back into an empty name.
        text += std::to_string(e.score) + ' ' + e.initials + ' ' + e.date + ' ' +
                (e.run.empty() ? "-" : e.run) + ' ' + std::to_string(e.gameFrame) + '\n';
    }
    return text;
}

// All or nothing: the first bad line ends the parse with an error, and the table stays empty
// because it is assigned only after the last line. The error always starts with "line N: ", and
// callers cut those first five characters to build "path:N: ...", so the prefix must not change
// alone.
ScoreParseResult parseScoreTable(const std::string& text) {
    ScoreParseResult result;
    std::vector<ScoreEntry> entries;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines are counted too, so the number in an error matches the line in
        // the file.
        ++number;
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream words(line);
        std::string score, initials, date, run, frame, extra;
        if (!(words >> score)) {
            continue;
        }
        ScoreEntry entry;
        std::string problem;
        // A sixth word is as wrong as a missing one, hence the attempt to read extra.
        if (!(words >> initials >> date >> run >> frame) || (words >> extra)) {
            problem = "expected \"SCORE INITIALS YYYY-MM-DD RUN FRAME\"";
        } else if (!wholeNumber(score, kLargestScore, entry.score)) {
            problem = "score \"" + score + "\" is not a whole number";
        } else if (!goodInitials(initials)) {
            problem = "initials \"" + initials + "\" are not three of A-Z . -";
        } else if (!goodDate(date)) {
            problem = "date \"" + date + "\" is not YYYY-MM-DD";
        } else if (run != "-" && !isPlainRunName(run)) {
            problem = "run \"" + run + "\" is not a file name in the replays folder";
        } else if (!wholeNumber(frame, 2'000'000'000L, entry.gameFrame)) {
            problem = "frame \"" + frame + "\" is not a whole number";
        }
        if (!problem.empty()) {
            result.error = "line " + std::to_string(number) + ": " + problem;
            return result;
        }
        entry.initials = initials;
        entry.date = date;
        entry.run = run == "-" ? "" : run;
        entries.push_back(std::move(entry));
    }
    result.table.assign(std::move(entries));
    return result;
}

// loadScoreTable (for a player) and saveScoreEntries must lock this same path, or one window could
// set aside or replace the table while another is between reading and writing it.
std::string scoreLockPath(const std::string& path) {
    return path + ".lock";
}

// A missing file gives an empty table and a good one its entries; a damaged or oversized one falls
// through to the code after the switch. mayWrite is cleared when saving could destroy something
// unread, clean when the file may name runs that were not seen.
ScoreLoad loadScoreTable(const std::string& path, ScoreAccess access) {
    ScoreLoad load;
    const bool player = access == ScoreAccess::Player;
    // Setting a damaged table aside is a change: no other window may save meanwhile.
    std::unique_ptr<FileLock> lock;
    if (player) {
        lock = std::make_unique<FileLock>(scoreLockPath(path));
    }
    std::string text, problem, damage;
    // The table is read even if the lock was not obtained; holding it matters only further down,
    // before a damaged file is moved.
    switch (readWholeFile(path, text, problem)) {
        case ReadOutcome::Missing:
            if (followLinks(path) != path) {
                // A link to a file not there (a drive not mounted): the table it leads to
                // may name runs this session cannot see.
                load.warnings.push_back(path + ": a link to " + followLinks(path) +
                                        ", which is missing; old recorded runs are not pruned");
                load.clean = false;
            }
            return load;
        case ReadOutcome::Failed:
            load.warnings.push_back(path + ": cannot be read (" + problem +
                                    "); this session's high scores will not be saved");
            load.mayWrite = false;
            load.clean = false;
            return load;
        case ReadOutcome::TooLarge:
            damage = path + ": larger than " + sizeText(kPlayerFileLimit) +
                     ", more than any high-score table";
            break;
        case ReadOutcome::Read: {
            ScoreParseResult parsed = parseScoreTable(text);
            if (parsed.error.empty()) {
                load.table = std::move(parsed.table);
                return load;
            }
            damage = path + ":" + parsed.error.substr(5);
            break;
        }
    }
    load.clean = false;
    // This must return before the lock is looked at: without player access no lock was made and
    // the pointer is null.
    if (!player) {
        load.warnings.push_back(damage + "; it is left as it is");
        load.mayWrite = false;
        return load;
    }
    if (!lock->held()) {
        // Another window may be saving: the save, under the lock, sets it aside if need be.
        load.warnings.push_back(damage + "; left as it is for now (" + lock->problem() + ")");
        return load;
    }
    const std::string aside = setAside(path);
    if (aside.empty()) {
        load.warnings.push_back(damage +
                                "; it cannot be moved aside, so this session's high scores "
                                "will not be saved");
        load.mayWrite = false;
    } else {
        // A fresh table where the damaged one was (a link keeps pointing at it).
        saveScoreTable(path, ScoreTable{});
        load.warnings.push_back(damage + "; kept as " + aside + ", a fresh table starts");
    }
    return load;
}

ScoreSave saveScoreEntry(const std::string& path, const ScoreEntry& entry,
                         const ScoreTable& fallback) {
    return saveScoreEntries(path, {entry}, fallback);
}

// The file is read again under the lock and the entries are added to what it holds now, so scores
// another window saved meanwhile survive. The fallback is used only when the file is damaged; a
// missing file starts from an empty table.
ScoreSave saveScoreEntries(const std::string& path, const std::vector<ScoreEntry>& entries,
                           const ScoreTable& fallback) {
    ScoreSave save;
    const FileLock lock(scoreLockPath(path));
    if (!lock.held()) {
        save.error = lock.problem();
        return save;
    }
    std::string text, problem;
    bool damaged = false;
    switch (readWholeFile(path, text, problem)) {
        case ReadOutcome::Missing:
            break;
        case ReadOutcome::Failed:
            save.error = path + " cannot be read (" + problem + "); it is left as it is";
            return save;
        case ReadOutcome::TooLarge:
            damaged = true;
            break;
        case ReadOutcome::Read: {
            ScoreParseResult parsed = parseScoreTable(text);
            damaged = !parsed.error.empty();
            save.table = std::move(parsed.table);
            break;
        }
    }
    if (damaged) {
        // Damaged since this window read it: kept aside, and the table this window knew
        // takes its place.
        if (setAside(path).empty()) {
            save.error = path + " is damaged and cannot be moved aside; it is left as it is";
            return save;
        }
        save.table = fallback;
    }
    for (const ScoreEntry& entry : entries) {
        // Removing first keeps a game from appearing twice when it is saved again. After the loop,
        // place belongs to the last entry, and is -1 if that one did not make the table.
        save.table.remove(entry);
        save.place = save.table.insert(entry);
    }
    std::string error;
    // On failure the error is set but save.table already holds the new entries, so callers must
    // check the error before relying on it as saved.
    if (!replaceFile(path, formatScoreTable(save.table), error, 0600)) {
        save.error = error;
    }
    return save;
}

// Takes no lock and does not read the file first: whatever was there is replaced. loadScoreTable
// calls it while holding the lock.
std::string saveScoreTable(const std::string& path, const ScoreTable& table) {
    std::string error;
    return replaceFile(path, formatScoreTable(table), error, 0600) ? "" : error;
}

namespace {

// Every word of a file that is the name of a recorded run, read a block at a time.
void collectRunNames(const std::string& path, std::set<std::string>& names) {
    // Caps the memory used on a file without separators. A longer word is dropped whole, since its
    // first 255 characters could pass for some other name.
    constexpr std::size_t kLongestWord = 255;
    std::string word;
    bool wordTooLong = false;
    // The word and its flag live outside the block callback, so a name split between two blocks is
    // still put together.
    const auto endWord = [&] {
        if (!wordTooLong && isRecordedRunName(word)) {
            names.insert(word);
        }
        word.clear();
        wordTooLong = false;
    };
    const bool read = readInBlocks(path, [&](const char* block, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            const char c = block[i];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '#') {
                endWord();
            } else if (word.size() < kLongestWord) {
                word += c;
            } else {
                wordTooLong = true;
            }
        }
    });
    // The last word may have no separator after it. After a failed read it could be cut short, so
    // it is not counted.
    if (read) {
        endWord();
    }
}

}  // namespace

namespace {

// For a base of "scores" this reads "scores", its unsaved side file, and every name beginning with
// "scores.corrupt". Reading words instead of parsing lines lets damaged tables still give up their
// run names.
void collectFromTablesIn(const std::string& folder, const std::string& base,
                         std::set<std::string>& names) {
    const std::string aside = base + ".corrupt";
    const std::string unsaved = baseName(unsavedScoresPath(base));
    for (const std::string& name : listFolder(folder)) {
        if (name == base || name == unsaved || name.compare(0, aside.size(), aside) == 0) {
            collectRunNames(folder + "/" + name, names);
        }
    }
}

}  // namespace

std::set<std::string> runsNamedByTables(const std::string& path) {
    std::set<std::string> names;
    collectFromTablesIn(folderOf(path), baseName(path), names);
    const std::string target = followLinks(path);
    // Through a link, set-aside copies and side files may lie beside the link or beside its
    // target, so both folders are searched.
    if (target != path) {
        collectFromTablesIn(folderOf(target), baseName(target), names);
    }
    return names;
}

// Agrees with the clean flag of loadScoreTable: a missing file is fine unless the path is a link
// leading to it. Nothing is locked, moved or written.
bool tableReadsCleanly(const std::string& path) {
    std::string text, problem;
    switch (readWholeFile(path, text, problem)) {
        case ReadOutcome::Missing:
            return followLinks(path) == path;
        case ReadOutcome::Read:
            return parseScoreTable(text).error.empty();
        case ReadOutcome::Failed:
        case ReadOutcome::TooLarge:
            break;
    }
    return false;
}

std::string unsavedScoresPath(const std::string& path) {
    return path + ".unsaved";
}

std::string keepUnsavedScores(const std::string& path, const std::vector<ScoreEntry>& entries) {
    const std::string side = unsavedScoresPath(path);
    std::string text, problem;
    std::vector<ScoreEntry> all;
    if (readWholeFile(side, text, problem) == ReadOutcome::Read) {
        ScoreParseResult parsed = parseScoreTable(text);
        all = parsed.table.entries();
    }
    for (const ScoreEntry& entry : entries) putScoreEntry(all, entry);
    // Passing the list through a table sorts it and cuts it to kEntries; scores cut here would be
    // beaten by the ones kept when all are merged.
    ScoreTable waiting;
    waiting.assign(std::move(all));
    std::string error;
    return replaceFile(side, formatScoreTable(waiting), error, 0600) ? "" : error;
}

// The caller's table changes only once the save has succeeded; on any failure the waiting scores
// stay in their file for another try.
std::vector<std::string> mergeUnsavedScores(const std::string& path, ScoreTable& table) {
    const std::string side = unsavedScoresPath(path);
    std::string text, problem;
    switch (readWholeFile(side, text, problem)) {
        case ReadOutcome::Missing:
            return {};
        case ReadOutcome::Read:
            break;
        case ReadOutcome::Failed:
        case ReadOutcome::TooLarge:
            // An oversized file may come with no problem text, so the reason is filled in here.
            return {side + ": the scores waiting there cannot be read (" +
                    (problem.empty() ? "too large" : problem) + "); it is left as it is"};
    }
    ScoreParseResult parsed = parseScoreTable(text);
    if (!parsed.error.empty()) {
        return {side + ":" + parsed.error.substr(5) + "; it is left as it is"};
    }
    const std::vector<ScoreEntry>& waiting = parsed.table.entries();
    if (waiting.empty()) {
        removeFile(side);
        return {};
    }
    ScoreSave save = saveScoreEntries(path, waiting, table);
    if (!save.error.empty()) {
        return {"the scores waiting in " + side + " are still not saved: " + save.error};
    }
    table = std::move(save.table);
    // Removed only after the save: if the game stops in between, the scores are in both files, and
    // merging them again just replaces the same entries.
    removeFile(side);
    syncFolder(folderOf(side));
    return {std::to_string(waiting.size()) + " score(s) left unsaved last time are now in " + path};
}

}  // namespace arcwing
