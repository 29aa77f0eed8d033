// High-score table: ordering, the text format, loading and saving.
#include "platform/arcade/score_table.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "platform/player_files.h"
#include "platform/settings.h"

namespace arcwing {
namespace {

// Keeps score entries sorted best first and converts them to and from a line-based text format.
// Loading reads the file, parses each line into an entry and hands the whole list to assign, which
// sorts and trims it; saving formats the table and replaces the file. Parsing is all or nothing:
// one bad line gives an error and an empty table, and the loader then moves the file aside or
// clears mayWrite. Callers must look at mayWrite before saving, because saveScoreTable does not
// know how the load went.
inline constexpr long kLargestScore = 999'999'999;

// Takes one to ten digits with no sign or spaces, so std::stoll can neither throw nor overflow.
// Ten digits are enough for the largest frame limit, 2000000000, while "9999999999" converts and
// is then refused by the range check. out is left untouched on failure.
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
               // std::strchr also matches the terminating zero of kInitialLetters, so a zero
               // character has to be ruled out first.
               return c != '\0' && std::strchr(kInitialLetters, c) != nullptr;
           });
}

bool goodDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    // These are all the positions except the two dashes. Once they are known to be digits, the
    // std::stoi calls below cannot throw.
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

bool isPlainRunName(const std::string& name) {
    // Refusing a leading dot also rules out "." and "..", and refusing a slash keeps the name
    // directly inside its folder. The longest accepted name has 199 characters.
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos &&
           name.size() < 200;
}

int ScoreTable::placeFor(long score) const {
    if (score <= 0) {
        return -1;
    }
    int place = 0;
    // Stepping past equal scores puts a newcomer below them: with 900, 500, 500, 100 in the table,
    // a score of 500 gets place 3.
    while (place < static_cast<int>(entries_.size()) && entries_[place].score >= score) {
        ++place;
    }
    // In a full table a score no better than the last entry stops at place 10 and is turned away;
    // in a shorter one it goes on the end.
    return place < kEntries ? place : -1;
}

int ScoreTable::insert(const ScoreEntry& entry) {
    const int place = placeFor(entry.score);
    if (place < 0) {
        return -1;
    }
    // placeFor stops at the size of the list at the latest, so this position is valid even for an
    // empty table.
    entries_.insert(entries_.begin() + place, entry);
    if (static_cast<int>(entries_.size()) > kEntries) {
        entries_.resize(kEntries);
    }
    return place;
}

void ScoreTable::assign(std::vector<ScoreEntry> entries) {
    // Sorting comes before trimming, so the best ten survive whatever order the entries arrive in.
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
        // An empty run is written as "-" because the parser splits on spaces and needs five words;
        // parseScoreTable turns it back into an empty string.
        text += std::to_string(e.score) + ' ' + e.initials + ' ' + e.date + ' ' +
                (e.run.empty() ? "-" : e.run) + ' ' + std::to_string(e.gameFrame) + '\n';
    }
    return text;
}

ScoreParseResult parseScoreTable(const std::string& text) {
    ScoreParseResult result;
    std::vector<ScoreEntry> entries;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the file.
        ++number;
        // Everything from the first # on is dropped, so a note may also follow an entry on its
        // line. A line that is only a comment becomes empty and is skipped below.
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
        // Exactly five words are wanted: the first four reads after the score must succeed and a
        // further one must fail.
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
            // Returning here leaves result.table empty, since entries are handed over only after
            // the last line. loadScoreTable cuts off the five characters "line ", so this prefix
            // must keep its length.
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

ScoreLoad loadScoreTable(const std::string& path) {
    ScoreLoad load;
    std::string text, problem;
    switch (readWholeFile(path, text, problem)) {
        case ReadOutcome::Missing:
            return load;
        case ReadOutcome::Failed:
            load.warnings.push_back(path + ": cannot be read (" + problem +
                                    "); this session's high scores will not be saved");
            // The file exists and may hold good scores, so this session must not replace it.
            load.mayWrite = false;
            return load;
        case ReadOutcome::Read:
            break;
    }
    ScoreParseResult parsed = parseScoreTable(text);
    if (parsed.error.empty()) {
        load.table = std::move(parsed.table);
        return load;
    }
    // An empty name means the move failed. The damaged file is then still at path, and mayWrite is
    // cleared to keep it.
    const std::string aside = setAside(path);
    if (aside.empty()) {
        load.warnings.push_back(path + ":" + parsed.error.substr(5) +
                                "; it cannot be moved aside, so this session's high scores "
                                "will not be saved");
        load.mayWrite = false;
    } else {
        load.warnings.push_back(path + ":" + parsed.error.substr(5) + "; kept as " + aside +
                                ", a fresh table starts");
    }
    return load;
}

std::string saveScoreTable(const std::string& path, const ScoreTable& table) {
    std::string error;
    return replaceFile(path, formatScoreTable(table), error) ? "" : error;
}

}  // namespace arcwing
