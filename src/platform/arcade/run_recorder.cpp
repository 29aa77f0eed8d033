// The run recorder: buffered until the first game, then written as it goes and forced to the
// disk at every game over, so a crash or a killed process keeps every finished game.
#include "platform/arcade/run_recorder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/player_files.h"

namespace arcwing {
namespace {

inline constexpr std::size_t kFileBuffer = 1 << 16;
inline constexpr int kBestWidth = 10;  // digits kept for the header's best score

// Uses the player's local time. The 64 bytes must hold the formatted text and its terminator; the
// longest format used here gives 19 characters.
std::string formatTime(std::time_t when, const char* format) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

}  // namespace

// Every field is zero-padded, as in "2024-03-09_07-05-02", so the names can be sorted as text.
// isRecordedRunName checks this same shape: change both together.
std::string runFileStem(std::time_t when) {
    return formatTime(when, "%Y-%m-%d_%H-%M-%S");
}

std::string calendarDate(std::time_t when) {
    return formatTime(when, "%Y-%m-%d");
}

// Checks the shape only, not whether the date exists. Pruning deletes nothing that fails this
// test, so other files in the folder are left alone.
bool isRecordedRunName(const std::string& name) {
    // "YYYY-MM-DD_HH-MM-SS" [ "-N" ] ".input"
    static constexpr char kShape[] = "dddd-dd-dd_dd-dd-dd";
    // sizeof counts the terminating zero, hence 20 - 1 = 19 characters.
    constexpr std::size_t kStem = sizeof kShape - 1;
    const std::string suffix = ".input";
    // The length test must come first: it keeps the subtraction from wrapping below zero and the
    // loop's name[i] within the name.
    if (name.size() < kStem + suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    for (std::size_t i = 0; i < kStem; ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (kShape[i] == 'd' ? !digit : name[i] != kShape[i]) {
            return false;
        }
    }
    const std::string rest = name.substr(kStem, name.size() - kStem - suffix.size());
    if (rest.empty()) {
        return true;
    }
    // A lone "-" is refused; at least one digit must follow it.
    return rest.size() >= 2 && rest[0] == '-' &&
           std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Picks the oldest runs until limit remain. Kept runs count towards the limit but are never
// picked: with five names, limit 3 and the oldest one kept, the second and third are doomed. If
// too many are kept, more than limit remain.
std::vector<std::string> runsToPrune(std::vector<std::string> names,
                                     const std::set<std::string>& kept, std::size_t limit) {
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& n) { return !isRecordedRunName(n); }),
                names.end());
    // The names sort by the time the run began; "-N" marks a second run in the same second.
    std::sort(names.begin(), names.end());
    std::vector<std::string> doomed;
    std::size_t remaining = names.size();
    for (const std::string& name : names) {
        if (remaining <= limit) {
            break;
        }
        if (kept.count(name) == 0) {
            doomed.push_back(name);
            --remaining;
        }
    }
    return doomed;
}

// kept holds bare file names, not paths. A folder that cannot be opened counts as nothing deleted.
int pruneRuns(const std::string& folder, const std::set<std::string>& kept, std::size_t limit) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return 0;
    }
    // The listing is finished before the first deletion, so the folder does not change while it is
    // read. It also holds "." and "..", which runsToPrune drops.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    int deleted = 0;
    for (const std::string& name : runsToPrune(names, kept, limit)) {
        if (unlink((folder + "/" + name).c_str()) == 0) {
            ++deleted;
        }
    }
    return deleted;
}

RunRecorder::RunRecorder(std::string folder, std::time_t began, std::string version)
    : folder_(std::move(folder)), began_(began), version_(std::move(version)) {
    pending_.reserve(256);
}

// Closing writes out what is still buffered, but without the closing line that finish adds.
RunRecorder::~RunRecorder() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

// A failure here turns recording off, after which event and gameBegan do nothing.
std::string RunRecorder::prepare() {
    std::string problem = folder_.empty() ? "no home folder is known" : makeFolders(folder_);
    // makeFolders accepts a folder that already exists, which may still be read-only.
    if (problem.empty() && access(folder_.c_str(), W_OK) != 0) {
        problem = folder_ + " cannot be written: " + std::strerror(errno);
    }
    if (!problem.empty()) {
        enabled_ = false;
        return "runs are not recorded: " + problem;
    }
    return {};
}

// The swap empties the list, so each warning is handed out once.
std::vector<std::string> RunRecorder::takeWarnings() {
    std::vector<std::string> taken;
    taken.swap(warnings_);
    return taken;
}

// Leaves file_ null, so a caller that goes on after a possible failure must test file_ again.
void RunRecorder::fail(const std::string& what) {
    warnings_.push_back("recording stopped: " + what);
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    enabled_ = false;
}

// Until gameBegan has made the file, events wait in memory; a run without a game leaves no file.
void RunRecorder::event(long frame, int button, bool down) {
    if (!enabled_) {
        return;
    }
    if (file_ == nullptr) {
        pending_.push_back({frame, button, down});
    } else {
        writeEvent(frame, button, down);
    }
}

// Needs an open file_. Write errors are not looked at here; the stream remembers them until
// flushToDisk asks.
void RunRecorder::writeEvent(long frame, int button, bool down) {
    std::fprintf(file_, "%ld %d %s\n", frame, button, down ? "down" : "up");
}

void RunRecorder::createFile() {
    const std::string stem = runFileStem(began_);
    int fd = -1;
    // O_EXCL never opens an existing file, so a second run in the same second gets "-2". Only a
    // taken name leads to another try; any other error ends the loop.
    for (int n = 1; n < 100 && fd < 0; ++n) {
        fileName_ = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".input";
        fd = open((folder_ + "/" + fileName_).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        // Copied before the calls below can change errno.
        const std::string why = std::strerror(errno);
        fileName_.clear();
        fail("cannot create a file in " + folder_ + ": " + why);
        return;
    }
    file_ = fdopen(fd, "w+");
    if (file_ == nullptr) {
        // The stream was not made, so the descriptor still has to be closed by hand.
        close(fd);
        fileName_.clear();
        fail("cannot write " + folder_);
        return;
    }
    // Must come before any other use of the stream.
    std::setvbuf(file_, nullptr, _IOFBF, kFileBuffer);
    std::fprintf(file_, "# Arcwing %s, a run recorded %s\n", version_.c_str(),
                 formatTime(began_, "%Y-%m-%d %H:%M:%S").c_str());
    std::fprintf(file_, "# best score of the run: ");
    // Marks where the padded number starts, so that gameEnded can overwrite it in place.
    bestOffset_ = std::ftell(file_);
    std::fprintf(file_, "%*ld\n", kBestWidth, best_);
    std::fprintf(file_,
                 "# Every button event the game was fed, one a line: FRAME BUTTON down|up.\n"
                 "# Watch it with arcwing --watch FILE, or replay it with arcwing-replay --input "
                 "FILE.\n");
    // The waiting events go in here in their old order, ahead of gameBegan's note and of any event
    // written directly.
    for (const Pending& p : pending_) {
        writeEvent(p.frame, p.button, p.down);
    }
    pending_.clear();
    pending_.shrink_to_fit();
}

// The order matters: fflush hands the buffer to the system, ferror reports earlier failed writes,
// and fsync then forces the data to the disk. On failure file_ is null afterwards.
void RunRecorder::flushToDisk() {
    if (std::fflush(file_) != 0 || std::ferror(file_) || fsync(fileno(file_)) != 0) {
        fail(folder_ + "/" + fileName_ + ": " + std::strerror(errno));
    }
}

void RunRecorder::gameBegan(long frame) {
    if (!enabled_) {
        return;
    }
    if (file_ == nullptr) {
        createFile();
        // createFile reports failure only by leaving file_ null.
        if (file_ == nullptr) {
            return;
        }
    }
    std::fprintf(file_, "# frame %ld: a game begins\n", frame);
}

void RunRecorder::gameEnded(long frame, long score, bool abandoned) {
    if (file_ == nullptr) {
        return;
    }
    std::fprintf(file_, "# frame %ld: %s, score %ld\n", frame,
                 abandoned ? "the game is abandoned" : "game over", score);
    if (score > best_) {
        best_ = score;
        // Without returning to this position, the next line written would land on top of the
        // header.
        const long end = std::ftell(file_);
        std::fseek(file_, bestOffset_, SEEK_SET);
        // The same width as in createFile: 950 is written as seven spaces and three digits, so the
        // line break after it stays put. This holds for scores of up to ten characters.
        std::fprintf(file_, "%*ld", kBestWidth, best_);
        std::fseek(file_, end, SEEK_SET);
    }
    flushToDisk();
}

void RunRecorder::finish(long frames, std::uint64_t stateHash) {
    if (file_ == nullptr) {
        return;
    }
    std::fprintf(file_, "# frames: %ld, state %016llx (the run ends here)\n", frames,
                 static_cast<unsigned long long>(stateHash));
    flushToDisk();
    // flushToDisk may have failed and closed the file already; closing it twice must not happen.
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    // Later events and games are ignored, so no second file is begun.
    enabled_ = false;
}

}  // namespace arcwing
