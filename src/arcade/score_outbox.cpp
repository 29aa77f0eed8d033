// The outbox of finished games for the online score service, and its sender.
#include "arcade/score_outbox.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "record/claims.h"

namespace arcwing {
namespace {

// Turns finished games into small text files on disk and posts them to the score service until it
// accepts or refuses them. A queued game goes to a background thread, which copies its recording
// into an entry file and then walks the folder, delivering entries that are due. What happens to
// an entry between tries (attempts, next time, last problem) lives in its file, so waiting games
// outlast the program. The game's thread and the sender share one mutex-guarded state, and files
// and network are handled with that mutex released.
constexpr char kEntryHeading[] = "# Arcwing: a finished game waiting for the online score service";
// A recording the service takes is at most 4 MiB; an entry is that and a few lines.
constexpr std::size_t kEntryLimit = 8u << 20;

// An entry's header is read back row by row, so a line break inside a value would start a row the
// reader rejects.
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

// Takes digits alone: a sign, a space or an empty text gives false and leaves `out` as it was.
// Eighteen digits at most keep the value below the limit of long long (about 9.2e18), so strtoll
// cannot overflow.
bool wholeNumber(const std::string& text, long long& out) {
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    out = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

// Escapes a query value byte by byte: "A B" becomes "A%20B", and an '&' cannot begin another
// parameter.
std::string percentEncoded(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Room for '%', two hex digits and the terminator; c is unsigned, so it never needs a
            // third digit.
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", c);
            out += code;
        }
    }
    return out;
}

std::string describe(const OutboxEntry& entry) {
    return "game " + std::to_string(entry.game) + " of " + entry.run + " (" + entry.initials +
           ", " + std::to_string(entry.score) + ")";
}

}  // namespace

// The text form readOutboxEntry takes back: the heading, one "name value" row for each field, then
// the recording as it is. A row added here needs a branch there, since the reader turns down names
// it doesn't know.
std::string outboxEntryText(const OutboxEntry& entry) {
    std::ostringstream out;
    out << kEntryHeading << "\n"
        << "game " << entry.game << "\n"
        << "initials " << entry.initials << "\n"
        << "score " << entry.score << "\n"
        << "run " << oneLine(entry.run) << "\n"
        << "attempts " << entry.attempts << "\n"
        << "next " << entry.notBefore << "\n";
    if (!entry.lastProblem.empty()) {
        out << "problem " << oneLine(entry.lastProblem) << "\n";
    }
    if (!entry.refusal.empty()) {
        out << "refused " << oneLine(entry.refusal) << "\n";
    }
    // The recording has line breaks of its own, so it must come last: everything after the
    // "recording" row belongs to it.
    out << "recording\n" << entry.recording;
    return out.str();
}

// Reads the rows up to "recording" and takes the rest as the recording. `entry` is reset first and
// may be half filled when this returns false. `problem` is written on failure only, which
// deliverOutboxEntry relies on.
bool readOutboxEntry(const std::string& text, OutboxEntry& entry, std::string& problem) {
    entry = OutboxEntry{};
    std::size_t at = 0;
    int line = 0;
    bool headed = false, hasGame = false, hasInitials = false;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // A last row without its line break counts as cut short and ends the reading, even if it
        // says "recording".
        if (end == std::string::npos) {
            break;
        }
        const std::string row = text.substr(at, end - at);
        at = end + 1;
        ++line;
        if (line == 1) {
            headed = row == kEntryHeading;
            if (!headed) {
                break;
            }
            continue;
        }
        if (row == "recording") {
            entry.recording = text.substr(at);
            // Only these three are required; a missing score, attempts or next row leaves that
            // field at its default.
            if (!hasGame || !hasInitials || entry.recording.empty()) {
                problem = "the game, its initials or its recording are missing";
                return false;
            }
            return true;
        }
        // Splits at the first space, so a value may hold spaces itself. A row with no space has an
        // empty value.
        const std::size_t space = row.find(' ');
        const std::string name = row.substr(0, space);
        const std::string value = space == std::string::npos ? "" : row.substr(space + 1);
        long long number = 0;
        const bool numeric = wholeNumber(value, number);
        // Bounded so that the cast to int cannot overflow.
        if (name == "game" && numeric && number >= 1 && number < 1'000'000) {
            entry.game = static_cast<int>(number);
            hasGame = true;
        } else if (name == "initials" && !value.empty() && value.size() <= 3) {
            entry.initials = value;
            hasInitials = true;
        } else if (name == "score" && numeric) {
            entry.score = static_cast<long>(number);
        } else if (name == "run") {
            entry.run = value;
        } else if (name == "attempts" && numeric && number < 1'000'000) {
            entry.attempts = static_cast<int>(number);
        } else if (name == "next" && numeric) {
            entry.notBefore = number;
        } else if (name == "problem") {
            entry.lastProblem = value;
        } else if (name == "refused") {
            entry.refusal = value;
        } else {
            problem = "line " + std::to_string(line) + " is not one of an outbox entry's";
            return false;
        }
    }
    problem = headed ? "it ends before its recording" : "it is not an outbox entry";
    return false;
}

// Run and game number alone make the name, so queuing the same game again lands on the same file.
// With the run "2026-12-15_20-01-02-01.input" and game 2 it is "2026-12-15_20-01-02-01-game2" and
// the suffix.
std::string outboxEntryName(const std::string& run, int game) {
    std::string stem = baseName(run);
    const std::size_t dot = stem.rfind('.');
    // A dot in first place is not taken for an extension, as erasing from it would leave an empty
    // stem.
    if (dot != std::string::npos && dot > 0) {
        stem.erase(dot);
    }
    for (char& c : stem) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') {
            c = '_';
        }
    }
    return stem + "-game" + std::to_string(game) + kOutboxSuffix;
}

bool writeOutboxEntry(const std::string& folder, const std::string& name, const OutboxEntry& entry,
                      std::string& error) {
    // Modes 0700 for the folder and 0600 for the file keep entries readable by the player's own
    // account only.
    if (const std::string made = makeFolders(folder, 0700); !made.empty()) {
        error = folder + ": " + made;
        return false;
    }
    return replaceFile(folder + "/" + name, outboxEntryText(entry), error, 0600);
}

// Skips dot files and a file named by the bare suffix. The order is that of text, so "-game10"
// comes before "-game2".
std::vector<std::string> outboxEntries(const std::string& folder) {
    std::vector<std::string> names;
    const std::string suffix = kOutboxSuffix;
    for (std::string& name : listFolder(folder)) {
        if (name.size() > suffix.size() && name[0] != '.' &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool recordingWithGame(const std::string& text, int game, std::string& whole,
                       std::string& problem) {
    // Cuts an unfinished last line, so the service gets whole lines only. With no line break at
    // all nothing is left, and the game is not found in it.
    const std::size_t last = text.rfind('\n');
    whole = last == std::string::npos ? std::string() : text.substr(0, last + 1);
    std::istringstream in(whole);
    const RunClaims claims = readClaims(in);
    GameMark began, ended;
    if (!claimedGame(claims, game, began, ended)) {
        problem = "the recording does not hold game " + std::to_string(game) +
                  " from its beginning to its end";
        return false;
    }
    return true;
}

// The wait after the given number of failed tries: 30 s doubled for each try after the first, six
// hours at most. Tries 1, 2 and 3 give 30, 60 and 120 s; the eleventh would give 30720 and is cut
// to 21600.
long long backoffSeconds(int attempts, const std::string& retryAfter) {
    constexpr long long kFirst = 30;
    constexpr long long kLongest = 6 * 3600;
    long long wait = kFirst;
    for (int i = 1; i < attempts && wait < kLongest; ++i) wait *= 2;
    wait = std::min(wait, kLongest);
    long long asked = 0;
    // The service can lengthen the wait but not shorten it: on the second try "120" raises 60 to
    // 120, while "10" leaves 60. A Retry-After given as a date is no whole number and is ignored.
    if (wholeNumber(retryAfter, asked)) {
        wait = std::max(wait, std::min(asked, kLongest));
    }
    return wait;
}

// Returns the key kept in the file, making one the first time. The common case reads without the
// lock; an empty result means failure, with the reason in `problem`.
std::string playerKey(const std::string& path, std::string& problem) {
    const auto valid = [](const std::string& key) {
        return key.size() == kPlayerKeyLength &&
               std::all_of(key.begin(), key.end(),
                           [](unsigned char c) { return std::isalnum(c) != 0; });
    };
    const auto read = [&](std::string& key) {
        std::string text, why;
        if (readWholeFile(path, text, why, 4096) != ReadOutcome::Read) {
            return false;
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        key = text;
        return true;
    };
    std::string key;
    if (read(key) && valid(key)) {
        return key;
    }
    if (const std::string made = makeFolders(folderOf(path), 0700); !made.empty()) {
        problem = folderOf(path) + ": " + made;
        return {};
    }
    // Two windows starting at once make one key between them.
    const FileLock lock(path + ".lock");
    if (!lock.held()) {
        problem = lock.problem();
        return {};
    }
    // Read again under the lock, because another window may have made the key between the first
    // look and getting the lock.
    if (read(key)) {
        if (valid(key)) {
            return key;
        }
        setAside(path);  // damaged: kept for the player to look at, never overwritten
    }
    static constexpr char kCharacters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    // Both ends are included, so the last index is the size less two: one for the terminator and
    // one for counting from 0. 62 characters make a size of 63 and indexes 0 to 61.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kCharacters) - 2);
    key.clear();
    for (std::size_t i = 0; i < kPlayerKeyLength; ++i) key += kCharacters[pick(random)];
    if (!replaceFile(path, key + "\n", problem, 0600)) {
        return {};
    }
    return key;
}

// Not a full JSON parser: it finds the first `"name":` anywhere in the text, nested or not, and
// returns its value as text. An absent field and an empty one both give "".
std::string jsonField(const std::string& json, const std::string& name) {
    const std::string quoted = "\"" + name + "\":";
    const std::size_t at = json.find(quoted);
    if (at == std::string::npos) {
        return {};
    }
    std::size_t i = at + quoted.size();
    while (i < json.size() && json[i] == ' ') ++i;
    std::string value;
    if (i < json.size() && json[i] == '"') {
        for (++i; i < json.size() && json[i] != '"'; ++i) {
            if (json[i] == '\\' && i + 1 < json.size()) {
                ++i;
                // An escaped line break becomes a space, since these values end up in one-line
                // messages and header rows; other escapes just lose their backslash.
                value += json[i] == 'n' ? ' ' : json[i];
            } else {
                value += json[i];
            }
        }
        return value;
    }
    // Numbers, true and null are copied up to the next ',', '}' or ']', so `"id":42}` gives "42".
    for (; i < json.size() && json[i] != ',' && json[i] != '}' && json[i] != ']'; ++i) {
        value += json[i];
    }
    return value;
}

// Makes at most one try at one entry and leaves the folder to match the result. `name` must end in
// kOutboxSuffix, as those from outboxEntries do. `force` skips the wait written in the entry;
// `tried` is set only if a request was really made.
Delivery deliverOutboxEntry(const std::string& folder, const std::string& name,
                            const std::string& address, const std::string& key,
                            const HttpPost& post, long long now, bool force) {
    Delivery delivery;
    const std::string path = folder + "/" + name;
    std::string text, problem;
    OutboxEntry entry;
    switch (readWholeFile(path, text, problem, kEntryLimit)) {
        // Another window may have delivered the entry since the folder was listed, so a missing
        // file is no problem to report.
        case ReadOutcome::Missing:
            delivery.outcome = Delivery::Outcome::Gone;
            return delivery;
        // The file may well be sound and only unreadable for now, so it stays in place and is
        // looked at again after 30 s.
        case ReadOutcome::Failed:
            delivery.outcome = Delivery::Outcome::Later;
            delivery.message = path + ": cannot be read (" + problem + ")";
            delivery.notBefore = now + backoffSeconds(1);
            return delivery;
        case ReadOutcome::TooLarge:
            problem = "larger than any entry";
            break;
        case ReadOutcome::Read:
            // The returned bool is not needed: `problem` is still empty exactly when the entry was
            // read whole.
            readOutboxEntry(text, entry, problem);
            break;
    }
    if (!problem.empty()) {
        // A damaged entry would fail the same way at every look, so it is moved out of the way
        // rather than retried.
        const std::string aside = setAside(path);
        delivery.outcome = Delivery::Outcome::Gone;
        delivery.message = path + ": " + problem + "; set aside as " +
                           (aside.empty() ? std::string("(it could not be moved)") : aside);
        return delivery;
    }
    if (!force && entry.notBefore > now) {
        // No message here, or the sender would print a line about each waiting entry at every
        // look.
        delivery.outcome = Delivery::Outcome::Later;
        delivery.notBefore = entry.notBefore;
        return delivery;
    }
    HttpRequest request;
    request.method = "POST";
    request.url = address + "/api/submissions?game=" + std::to_string(entry.game) +
                  "&initials=" + percentEncoded(entry.initials);
    if (!key.empty()) {
        request.headers.emplace_back("X-Arcwing-Player", key);
    }
    request.body = entry.recording;
    request.timeoutSeconds = 60;  // a recording of a few megabytes on a slow line
    const HttpResponse response = post(request);
    delivery.tried = true;
    const int status = response.status;
    if (status == 200 || status == 202) {
        long long id = 0;
        // If the reply has no numeric id, this leaves the 0 from above.
        wholeNumber(jsonField(response.body, "id"), id);
        delivery.outcome = Delivery::Outcome::Taken;
        delivery.submission = static_cast<long>(id);
        delivery.state = jsonField(response.body, "state");
        delivery.message = describe(entry) + " went to the score service: submission " +
                           std::to_string(id) + ", " + delivery.state;
        if (!removeFile(path)) {
            delivery.message +=
                " (its outbox entry could not be removed: it will be sent "
                "again, and the service knows it)";
        }
        return delivery;
    }
    // Other 4xx answers are final, as the same request would be refused again. 408 (timeout) and
    // 429 (too many requests) pass with time, so they go on to the retry below, as do 5xx answers
    // and no answer at all.
    if (status >= 400 && status < 500 && status != 429 && status != 408) {
        std::string reason = jsonField(response.body, "error");
        entry.refusal =
            "HTTP " + std::to_string(status) + (reason.empty() ? std::string() : ": " + reason);
        std::string error;
        const std::string refused =
            name.substr(0, name.size() - std::string(kOutboxSuffix).size()) + kRefusedSuffix;
        // The refusal is written before the entry goes: neither is ever lost.
        if (!replaceFile(folder + "/" + refused, outboxEntryText(entry), error, 0600) ||
            !removeFile(path)) {
            delivery.outcome = Delivery::Outcome::Later;
            delivery.message =
                path + ": refused (" + entry.refusal + "), and it cannot be set aside: " + error;
            delivery.notBefore = now + backoffSeconds(entry.attempts + 1);
            return delivery;
        }
        delivery.outcome = Delivery::Outcome::Refused;
        delivery.message = describe(entry) + " was refused by the score service (" + entry.refusal +
                           "); it is kept as " + folder + "/" + refused;
        return delivery;
    }
    // Counted before the wait is worked out, so the first failure gives backoffSeconds(1), 30 s.
    // Both values go back into the file, so a restart carries on with the longer waits instead of
    // starting over.
    entry.attempts += 1;
    entry.notBefore = now + backoffSeconds(entry.attempts, response.retryAfter);
    entry.lastProblem =
        status == 0 ? response.problem
                    : "HTTP " + std::to_string(status) + " " + jsonField(response.body, "error");
    delivery.outcome = Delivery::Outcome::Later;
    delivery.notBefore = entry.notBefore;
    delivery.message = describe(entry) + " waits for the score service (" + entry.lastProblem +
                       "); tried again in " + std::to_string(entry.notBefore - now) + " s";
    std::string error;
    if (!replaceFile(path, outboxEntryText(entry), error, 0600)) {
        delivery.message += " (" + error + ")";
    }
    return delivery;
}

// Shared by the sender object and its thread. The strings and `post` are set before the thread
// starts and not changed after, so they are read without the mutex; everything below the mutex is
// guarded by it.
struct ScoreSender::State {
    std::string address, outbox, keyPath;
    HttpPost post;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<KeptGame> games;
    bool stopping = false;
    bool woken = true;  // the outbox is looked at once when the game starts
    // Set by the thread as its last act; stop() waits for it.
    bool done = false;
    int tries = 0;
};

namespace {

// Copies the kept game's recording, as far as it holds the game, into the outbox.
void writeKeptGame(const std::string& outbox, const KeptGame& game) {
    // The file is read when the sender gets to it, not when the game was queued. On failure no
    // entry is made and the game is only reported on stderr.
    std::string text, problem, whole;
    OutboxEntry entry;
    entry.game = game.game;
    entry.initials = game.initials;
    entry.score = game.score;
    entry.run = baseName(game.recordingPath);
    const ReadOutcome read = readWholeFile(game.recordingPath, text, problem, kEntryLimit);
    if (read != ReadOutcome::Read) {
        problem = read == ReadOutcome::TooLarge ? "its recording is too large"
                  : problem.empty()             ? "its recording is missing"
                                                : problem;
    } else if (recordingWithGame(text, game.game, whole, problem)) {
        entry.recording = std::move(whole);
        if (writeOutboxEntry(outbox, outboxEntryName(game.recordingPath, game.game), entry,
                             problem)) {
            return;
        }
    }
    std::fprintf(stderr, "arcwing: warning: %s is not sent to the score service: %s\n",
                 describe(entry).c_str(), problem.c_str());
}

// The thread's loop: write out queued games, look through the outbox if woken, then sleep until
// something changes or the time is up. The mutex is held except around file and network work, so
// queue() and stop() don't wait for a slow upload.
void sendOutbox(const std::shared_ptr<ScoreSender::State>& state) {
    ScoreSender::State& s = *state;
    std::string problem;
    const std::string key = s.keyPath.empty() ? std::string() : playerKey(s.keyPath, problem);
    if (key.empty() && !s.keyPath.empty()) {
        std::fprintf(stderr, "arcwing: warning: no player key (%s): scores go without one\n",
                     problem.c_str());
    }
    // The longest the sender sleeps between looks at the outbox: another window may have
    // queued a game, or the network may have come back.
    constexpr long long kLongestSleep = 60;
    long long sleep = kLongestSleep;  // until the first entry waiting is due
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        while (!s.games.empty() && !s.stopping) {
            // Taken off the queue while locked, so stop(), which swaps out what is left, cannot
            // write the same game a second time.
            const KeptGame game = std::move(s.games.front());
            s.games.pop_front();
            lock.unlock();
            writeKeptGame(s.outbox, game);
            lock.lock();
            // The new entry is due at once, so the outbox is looked at without sleeping first.
            s.woken = true;
        }
        if (s.stopping) {
            break;
        }
        if (s.woken) {
            // Cleared before the look, not after: a wake() that comes during it sets the flag
            // again and brings another look.
            s.woken = false;
            sleep = kLongestSleep;
            lock.unlock();
            for (const std::string& name : outboxEntries(s.outbox)) {
                {
                    // Checked before each entry, so quitting waits for the request under way at
                    // most, not for the whole outbox.
                    const std::lock_guard<std::mutex> check(s.mutex);
                    if (s.stopping) {
                        break;
                    }
                }
                // Read afresh for each entry, because one slow upload can take up to a minute.
                const long long now = static_cast<long long>(std::time(nullptr));
                const Delivery d = deliverOutboxEntry(s.outbox, name, s.address, key, s.post, now);
                if (!d.message.empty()) {
                    std::fprintf(stderr, "arcwing: %s\n", d.message.c_str());
                }
                if (d.outcome == Delivery::Outcome::Later) {
                    // The earliest due entry sets the sleep, between 1 and 60 s. The lower bound
                    // keeps an entry due this very second from making the loop spin.
                    sleep = std::max(1LL, std::min(sleep, d.notBefore - now));
                }
                if (d.tried) {
                    const std::lock_guard<std::mutex> count(s.mutex);
                    s.tries += 1;
                }
            }
            lock.lock();
            continue;  // games queued meanwhile are written first
        }
        // False means the time ran out with nothing new, which counts as a reason to look again.
        if (!s.changed.wait_for(lock, std::chrono::seconds(sleep),
                                [&s] { return s.stopping || s.woken || !s.games.empty(); })) {
            s.woken = true;
        }
    }
    s.done = true;
    s.changed.notify_all();
}

}  // namespace

ScoreSender::ScoreSender(std::string address, std::string outbox, std::string keyPath,
                         HttpPost post)
    : state_(std::make_shared<State>()) {
    state_->address = std::move(address);
    state_->outbox = std::move(outbox);
    state_->keyPath = std::move(keyPath);
    state_->post = std::move(post);
    // The thread keeps the state alive: it may outlive the sender (see stop).
    std::thread([state = state_] { sendOutbox(state); }).detach();
}

ScoreSender::~ScoreSender() {
    stop();
}

// Only hands the game over, so the frame loop does no file work here. The recording must already
// hold the game's end on file, or recordingWithGame turns it down.
void ScoreSender::queue(KeptGame game) {
    {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        state_->games.push_back(std::move(game));
    }
    state_->changed.notify_all();
}

// Ends the sender without losing queued games: those the thread has not taken are written to the
// outbox here and sent at a later start. A second call does nothing, so the destructor may follow
// an explicit stop.
void ScoreSender::stop() {
    if (stopped_) {
        return;
    }
    stopped_ = true;
    std::deque<KeptGame> games;
    {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
        games.swap(state_->games);
    }
    state_->changed.notify_all();
    // Done with the mutex released, since the thread needs it to notice `stopping` and finish.
    for (const KeptGame& game : games) writeKeptGame(state_->outbox, game);
    std::unique_lock<std::mutex> lock(state_->mutex);
    // Two seconds at most, so a request that hangs cannot hold up the quit. The thread may then
    // still be running; its entry stays on disk until the service has answered.
    state_->changed.wait_for(lock, std::chrono::seconds(2), [this] { return state_->done; });
}

// Asks for a look at the outbox now. Entries whose next time has not come still wait, as the
// sender does not force them.
void ScoreSender::wake() {
    {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        state_->woken = true;
    }
    state_->changed.notify_all();
}

// Requests made so far, whatever their answer; the thread adds to it, hence the lock.
int ScoreSender::tries() const {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->tries;
}

}  // namespace arcwing
