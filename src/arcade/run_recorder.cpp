// The run recorder: held in memory until the first game, then written a second at a time in
// whole lines, and forced to the disk at every game over, so a crash or a killed process
// keeps every finished game and all but the last second of the one being played.
#include "arcade/run_recorder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arcade/disk_worker.h"
#include "arcade/player_files.h"

namespace arcwing {
namespace {

inline constexpr std::size_t kLineRoom = 1 << 16;  // lines between writes
inline constexpr long kPushFrames = 60;            // a second of play
inline constexpr long kSyncFrames = 5 * 60;        // forced to the disk every five seconds
inline constexpr long long kClockAllowance = 60;   // seconds a file's time may run ahead
inline constexpr int kBestWidth = 10;              // digits kept for the header's best score

std::string formatTime(std::time_t when, const char* format) {
    const std::tm local = localTime(when);
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

}  // namespace

std::string runFileStem(std::time_t when) {
    return formatTime(when, "%Y-%m-%d_%H-%M-%S");
}

std::string calendarDate(std::time_t when) {
    return formatTime(when, "%Y-%m-%d");
}

bool isRecordedRunName(const std::string& name) {
    // "YYYY-MM-DD_HH-MM-SS" [ "-N" ] ".input"
    static constexpr char kShape[] = "dddd-dd-dd_dd-dd-dd";
    constexpr std::size_t kStem = sizeof kShape - 1;
    const std::string suffix = ".input";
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
    return rest.size() >= 2 && rest[0] == '-' &&
           std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// When a recorded run began, as a key that sorts: the date and time of its name, then its
// counter (none: the first of its second).
std::pair<std::string, long> startOf(const std::string& name) {
    constexpr std::size_t kStem = 19;
    const std::size_t dot = name.rfind('.');
    const long counter = dot > kStem + 1 ? std::strtol(name.c_str() + kStem + 1, nullptr, 10) : 0;
    return {name.substr(0, kStem), counter};
}

}  // namespace

std::vector<std::string> runsToPrune(std::vector<RunFile> files, const std::set<std::string>& kept,
                                     std::size_t limit, long long now) {
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const RunFile& f) { return !isRecordedRunName(f.name); }),
                files.end());
    const auto age = [now](const RunFile& f) {
        return f.written > now + kClockAllowance ? LLONG_MIN : f.written;
    };
    std::sort(files.begin(), files.end(), [&](const RunFile& a, const RunFile& b) {
        if (age(a) != age(b)) {
            return age(a) < age(b);
        }
        return startOf(a.name) < startOf(b.name);
    });
    std::vector<std::string> doomed;
    std::size_t remaining = files.size();
    for (const RunFile& file : files) {
        if (remaining <= limit) {
            break;
        }
        if (kept.count(file.name) == 0 && !file.inUse) {
            doomed.push_back(file.name);
            --remaining;
        }
    }
    return doomed;
}

int pruneRuns(const std::string& folder, const std::set<std::string>& kept, std::size_t limit) {
    std::vector<RunFile> files;
    for (const std::string& name : listFolder(folder)) {
        if (isRecordedRunName(name)) {
            const std::string path = folder + "/" + name;
            files.push_back({name, lastWritten(path), beingWritten(path)});
        }
    }
    int deleted = 0;
    for (const std::string& name : runsToPrune(files, kept, limit, std::time(nullptr))) {
        if (removeFile(folder + "/" + name)) {
            ++deleted;
        }
    }
    if (deleted > 0) {
        syncFolder(folder);
    }
    return deleted;
}

RunRecorder::RunRecorder(std::string folder, std::time_t began, std::string version,
                         DiskWorker* worker)
    : folder_(std::move(folder)), began_(began), version_(std::move(version)), worker_(worker) {
    pending_.reserve(256);
}

RunRecorder::~RunRecorder() {
    if (fd_ >= 0) {
        push();
    }
    if (fd_ >= 0) {
        closeHandle(fd_);
    }
}

std::string RunRecorder::prepare() {
    std::string problem = folder_.empty() ? "no home folder is known" : makeFolders(folder_);
    if (problem.empty()) {
        problem = folderWritable(folder_);
    }
    if (!problem.empty()) {
        enabled_ = false;
        return "runs are not recorded: " + problem;
    }
    return {};
}

std::vector<std::string> RunRecorder::takeWarnings() {
    std::vector<std::string> taken;
    taken.swap(warnings_);
    return taken;
}

void RunRecorder::fail(const std::string& what) {
    warnings_.push_back("recording stopped: " + what);
    if (fd_ >= 0) {
        closeHandle(fd_);
        fd_ = -1;
    }
    used_ = 0;
    enabled_ = false;
}

void RunRecorder::event(long frame, int button, bool down) {
    if (!enabled_) {
        return;
    }
    if (fd_ < 0) {
        pending_.push_back({frame, button, down});
    } else {
        writeEvent(frame, button, down);
    }
}

void RunRecorder::writeEvent(long frame, int button, bool down) {
    line("%ld %d %s\n", frame, button, down ? "down" : "up");
}

void RunRecorder::line(const char* format, ...) {
    if (fd_ < 0) {
        return;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buffer_.get() + used_, kLineRoom - used_, format, args);
        va_end(args);
        if (n >= 0 && static_cast<std::size_t>(n) < kLineRoom - used_) {
            used_ += static_cast<std::size_t>(n);
            return;
        }
        push();  // full: out with what is there, and the line goes in again
        if (fd_ < 0) {
            return;
        }
    }
}

void RunRecorder::push() {
    std::string problem;
    if (fd_ < 0) {
        return;
    }
    if (!writeAll(fd_, buffer_.get(), used_, problem)) {
        fail(folder_ + "/" + fileName_ + ": " + problem);
        return;
    }
    written_ += used_;
    used_ = 0;
}

void RunRecorder::syncToDisk(bool now) {
    if (fd_ < 0) {
        return;
    }
    if (now || worker_ == nullptr) {
        std::string problem;
        if (!arcwing::syncToDisk(fd_, problem)) {
            fail(folder_ + "/" + fileName_ + ": " + problem);
        }
        return;
    }
    // The worker holds a file handle of its own, so the file may close meanwhile.
    const int copy = duplicateHandle(fd_);
    if (copy < 0) {
        return;
    }
    const std::string path = folder_ + "/" + fileName_;
    worker_->post([copy, path]() -> std::string {
        std::string why;
        const bool synced = arcwing::syncToDisk(copy, why);
        closeHandle(copy);
        return synced ? "" : "the recording may not be on the disk: " + path + ": " + why;
    });
}

void RunRecorder::createFile() {
    const std::string stem = runFileStem(began_);
    int fd = -1;
    std::string why = "every name is taken";
    for (int n = 1; n < 100 && fd < 0; ++n) {
        char counter[8];
        std::snprintf(counter, sizeof counter, "-%02d", n);
        fileName_ = stem + counter + ".input";
        if (createNewFile(folder_ + "/" + fileName_, fd, why) == CreateOutcome::Failed) {
            break;
        }
    }
    if (fd < 0) {
        fileName_.clear();
        fail("cannot create a file in " + folder_ + ": " + why);
        return;
    }
    fd_ = fd;
    holdWhileWriting(fd_);
    buffer_ = std::make_unique<char[]>(kLineRoom);
    line("# Arcwing %s, a run recorded %s\n", version_.c_str(),
         formatTime(began_, "%Y-%m-%d %H:%M:%S").c_str());
    line("# best score of the run: ");
    bestOffset_ = static_cast<long>(written_ + used_);
    line("%*ld\n", kBestWidth, best_);
    line(
        "# Every button event the game was fed, one a line: FRAME BUTTON down|up.\n"
        "# Watch it with arcwing --watch FILE, or replay it with arcwing-replay --input "
        "FILE.\n");
    for (const Pending& p : pending_) {
        writeEvent(p.frame, p.button, p.down);
    }
    pending_.clear();
    pending_.shrink_to_fit();
    push();
    // The new name itself reaches the disk too, or a power cut could leave no file at all.
    if (worker_ != nullptr) {
        worker_->post([folder = folder_]() -> std::string {
            syncFolder(folder);
            return {};
        });
    } else {
        syncFolder(folder_);
    }
}

void RunRecorder::gameBegan(long frame) {
    if (!enabled_) {
        return;
    }
    if (fd_ < 0) {
        createFile();
        if (fd_ < 0) {
            return;
        }
    }
    lastPush_ = frame;
    ++games_;
    line("# frame %ld: a game begins\n", frame);
}

void RunRecorder::frameDone(long frame) {
    if (fd_ >= 0 && frame - lastPush_ >= kPushFrames) {
        lastPush_ = frame;
        push();
    }
    // Not while the worker is still at the last one: a slow disk gets one at a time.
    if (fd_ >= 0 && worker_ != nullptr && frame - lastSync_ >= kSyncFrames && !worker_->busy()) {
        lastSync_ = frame;
        syncToDisk(false);
    }
}

void RunRecorder::gameEnded(long frame, long score, Ending how) {
    if (fd_ < 0) {
        return;
    }
    const char* what = how == Ending::Abandoned         ? "the game is abandoned"
                       : how == Ending::QuitInCountdown ? "quit in the continue countdown"
                                                        : "game over";
    line("# frame %ld: %s, score %ld\n", frame, what, score);
    push();
    if (score > best_ && fd_ >= 0) {
        best_ = score;
        char text[32];
        std::snprintf(text, sizeof text, "%*ld", kBestWidth, best_);
        std::string problem;
        if (!writeAt(fd_, text, kBestWidth, bestOffset_, problem)) {
            fail(folder_ + "/" + fileName_ + ": " + problem);
        }
    }
    lastPush_ = frame;
    lastSync_ = frame;
    syncToDisk(false);
}

void RunRecorder::finish(long frames, std::uint64_t stateHash) {
    if (fd_ < 0) {
        enabled_ = false;
        return;
    }
    line("# frames: %ld, state %016llx (the run ends here)\n", frames,
         static_cast<unsigned long long>(stateHash));
    push();
    // With a worker the forcing to the disk is its job, which the quit waits for a few
    // seconds at most: a slow disk must not keep the player from quitting.
    syncToDisk(false);
    if (fd_ >= 0) {
        closeHandle(fd_);
        fd_ = -1;
    }
    enabled_ = false;
}

}  // namespace arcwing
