// Reading and writing recordings, and frame lists.
#include "record/input_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace arcwing {
namespace {

// Turns recordings into input events and back, and reads lists of frame ranges. Two readers share
// parseScriptLine, which judges a single line. parseInputScript takes a whole stream and sorts its
// events by frame, while RecordingReader hands out one event at a time from a file and therefore
// demands that frames never go backwards. Both treat a faulty last line without a newline as cut
// off and give a warning, where the same fault in a finished line is an error.
inline constexpr int kLastButton = 18;
// Frame numbers stop here: past it a number would not fit a 32-bit `long` and would read
// differently on the console's processor than on a 64-bit machine. (At 60 frames a second
// it is more than a year of play.)
inline constexpr long long kLargestNumber = 2'000'000'000;

bool parseWholeNumber(const std::string& text, long& out) {
    // Twelve digits always fit a long long, so strtoll cannot overflow before the limit is tested
    // below.
    if (text.empty() || text.size() > 12) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > kLargestNumber) {
        return false;
    }
    out = static_cast<long>(value);
    return true;
}

// The fixed set does not change with the locale, as std::isspace can. Counting '\r' as space lets
// lines with CRLF endings parse.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Splits off the next word of the line; empty at its end.
std::string_view nextWord(std::string_view& rest) {
    std::size_t at = 0;
    while (at < rest.size() && isSpace(rest[at])) ++at;
    std::size_t end = at;
    while (end < rest.size() && !isSpace(rest[end])) ++end;
    const std::string_view word = rest.substr(at, end - at);
    rest.remove_prefix(end);
    return word;
}

inline constexpr std::size_t kReadChunk = 1 << 16;
// readClaims in claims.cpp looks for the same text, so the two must stay alike.
inline constexpr std::string_view kFramesMarker = "# frames: ";
// The longest run a length line may give: ten hours of frames. A larger one is damage.
inline constexpr long kLongestRunFrames = 10L * 60 * 60 * 60;

}  // namespace

// The caller must pass an empty problem, since any text in it at the end makes the line Bad. The
// event is written only when the line is a valid one.
ScriptLine parseScriptLine(std::string_view line, ScriptEvent& event, std::string& problem) {
    const std::size_t hash = line.find('#');
    if (hash != std::string_view::npos) {
        line = line.substr(0, hash);
    }
    const std::string frameText(nextWord(line));
    if (frameText.empty()) {
        return ScriptLine::Nothing;  // blank or comment-only line
    }
    const std::string buttonText(nextWord(line));
    const std::string actionText(nextWord(line));
    // A fourth word makes the line bad; a comment does not count, having been cut off above.
    const bool trailing = !nextWord(line).empty();
    long frame = 0, button = 0;
    if (actionText.empty() || trailing) {
        problem = "expected \"FRAME BUTTON down|up\"";
    } else if (!parseWholeNumber(frameText, frame)) {
        problem = "frame \"" + frameText + "\" is not a whole number of frames";
    } else if (!parseWholeNumber(buttonText, button) || button > kLastButton) {
        problem = "button \"" + buttonText + "\" is not a button number 0-18";
    } else if (actionText != "down" && actionText != "up") {
        problem = "action \"" + actionText + "\" is neither down nor up";
    }
    if (!problem.empty()) {
        return ScriptLine::Bad;
    }
    // The cast to int loses nothing: parseWholeNumber stops at 2,000,000,000, below the 32-bit
    // limit of 2,147,483,647.
    event = {static_cast<int>(frame), static_cast<int>(button), actionText == "down"};
    return ScriptLine::Event;
}

namespace {

std::string cutOffWarning(int lineNumber, const std::string& problem) {
    return "line " + std::to_string(lineNumber) + " is cut off (" + problem +
           ", and no end of line): it is left out";
}

}  // namespace

ScriptParseResult parseInputScript(std::istream& in) {
    ScriptParseResult result;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // getline stops at the end of the file without a newline: the last line, cut short
        // when the program that wrote it died in the middle of it.
        const bool ended = !in.eof();
        ScriptEvent event;
        std::string problem;
        switch (parseScriptLine(line, event, problem)) {
            case ScriptLine::Event:
                result.events.push_back(event);
                break;
            case ScriptLine::Nothing:
                break;
            case ScriptLine::Bad:
                // An unfinished last line is dropped and the events before it stay. One that still
                // parses, such as "12 3 down" without its newline, is kept as an event.
                if (!ended) {
                    result.warning = cutOffWarning(lineNumber, problem);
                    break;
                }
                // On an error the caller gets no events at all, not the part before the bad line.
                result.events.clear();
                result.error = "line " + std::to_string(lineNumber) + ": " + problem;
                return result;
        }
    }
    // The sort must be stable: a down and an up of one button in the same frame have to keep their
    // order in the file.
    std::stable_sort(result.events.begin(), result.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return result;
}

RecordingReader::RecordingReader() = default;

RecordingReader::~RecordingReader() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool RecordingReader::open(const std::string& path, std::string& error) {
    // Never waits in open: a FIFO (or a device) in a recording's place is refused.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat info {};
    // Opening without blocking can succeed on a FIFO, so the type is checked here. Asking the open
    // descriptor, not the path, makes sure that the file checked is the file read.
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode)    ? "it is a folder"
                : S_ISFIFO(info.st_mode) ? "it is a FIFO, not a regular file"
                : S_ISREG(info.st_mode)  ? std::strerror(errno)
                                         : "it is not a regular file";
        close(fd_);
        // Marks the descriptor as closed, so that the destructor does not close it again.
        fd_ = -1;
        return false;
    }
    buffer_ = std::make_unique<char[]>(kReadChunk);
    line_.reserve(kLongestLine);
    return true;
}

// Overwrites the buffer from its start, so it may be called only when begin_ has reached end_.
// False means the end of the file or a read error, and error_ tells them apart.
bool RecordingReader::fill() {
    if (endOfFile_ || fd_ < 0) {
        return false;
    }
    while (true) {
        const ssize_t n = read(fd_, buffer_.get(), kReadChunk);
        // A signal interrupted the read before any data came, so it is tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            endOfFile_ = true;
            if (n < 0) {
                // The line being read has not been counted yet, hence the 1 added.
                error_ = "line " + std::to_string(lineNumber_ + 1) +
                         ": cannot be read: " + std::strerror(errno);
            }
            return false;
        }
        begin_ = 0;
        end_ = static_cast<std::size_t>(n);
        return true;
    }
}

// Joins pieces from as many buffer fills as the line needs. At the end of the file a last line
// without a newline is still returned, with lineEnded_ false; with nothing left to read the result
// is false.
bool RecordingReader::readLine() {
    line_.clear();
    lineTooLong_ = false;
    lineEnded_ = false;
    bool any = false;
    while (true) {
        if (begin_ == end_ && !fill()) {
            return any;
        }
        any = true;
        const char* start = buffer_.get() + begin_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
        const std::size_t length =
            newline != nullptr ? static_cast<std::size_t>(newline - start) : end_ - begin_;
        const std::size_t room = kLongestLine - line_.size();
        if (length > room) {
            lineTooLong_ = true;
        }
        // Only the first kLongestLine characters are kept, but the loop still consumes the rest up
        // to the newline, so memory stays bounded and the next call starts on a new line.
        line_.append(start, std::min(length, room));
        if (newline != nullptr) {
            begin_ += length + 1;
            lineEnded_ = true;
            return true;
        }
        begin_ = end_;
    }
}

// Skips blank and comment lines until an event is found. False means the end, an error or a
// warning; after either of the last two, further calls read nothing more.
bool RecordingReader::next(ScriptEvent& event) {
    while (error_.empty() && warning_.empty() && readLine()) {
        ++lineNumber_;
        if (line_.compare(0, kFramesMarker.size(), kFramesMarker) == 0) {
            if (!lineEnded_) {
                // Cut off while it was written: the number may have lost its last digits.
                warning_ = cutOffWarning(lineNumber_, "a length line");
                return false;
            }
            const char* digits = line_.c_str() + kFramesMarker.size();
            char* after = nullptr;
            errno = 0;
            const long frames = std::strtol(digits, &after, 10);
            // strtol would accept leading spaces or a sign, so the first character must itself be
            // a digit. Text after the number is allowed, as in the ", state " part that readClaims
            // reads.
            if (after == digits || *digits < '0' || *digits > '9' || errno != 0 || frames < 1 ||
                frames > kLongestRunFrames) {
                error_ = "line " + std::to_string(lineNumber_) +
                         ": the run's length is not a number of frames from 1 to " +
                         std::to_string(kLongestRunFrames) + " (ten hours)";
                return false;
            }
            frames_ = frames;
        }
        std::string problem;
        ScriptLine kind = ScriptLine::Bad;
        // An overlong line passes if a '#' lies in the part kept, because all that was dropped
        // then belongs to the comment.
        if (lineTooLong_ && line_.find('#') == std::string::npos) {
            problem = "longer than " + std::to_string(kLongestLine) + " characters";
        } else {
            kind = parseScriptLine(line_, event, problem);
        }
        // Equal frames are fine, as several buttons may change in one frame; only a step back is
        // refused.
        if (kind == ScriptLine::Event && event.frame < lastFrame_) {
            kind = ScriptLine::Bad;
            problem = "frame " + std::to_string(event.frame) + " comes after frame " +
                      std::to_string(lastFrame_) + " on an earlier line";
        }
        if (kind == ScriptLine::Event) {
            lastFrame_ = event.frame;
            return true;
        }
        if (kind == ScriptLine::Bad) {
            if (lineEnded_) {
                error_ = "line " + std::to_string(lineNumber_) + ": " + problem;
            } else {
                warning_ = cutOffWarning(lineNumber_, problem);
            }
            return false;
        }
    }
    return false;
}

// Writes lines that parseScriptLine reads back, such as "12 3 down", in the order given and
// without sorting.
std::string formatInputScript(const std::vector<ScriptEvent>& events) {
    std::string text;
    for (const ScriptEvent& e : events) {
        text += std::to_string(e.frame) + ' ' + std::to_string(e.button) +
                (e.down ? " down\n" : " up\n");
    }
    return text;
}

bool FrameList::contains(long frame) const {
    if (all) {
        return true;
    }
    // Both ends of a range belong to it.
    return std::any_of(ranges.begin(), ranges.end(), [frame](const std::pair<long, long>& r) {
        return frame >= r.first && frame <= r.second;
    });
}

// Accepts "all" or items parted by commas: "3,10-12" gives the ranges 3 to 3 and 10 to 12. On
// failure out may already hold the ranges before the bad item, so use it only after true.
bool parseFrameList(const std::string& text, FrameList& out) {
    out = FrameList{};
    if (text == "all") {
        out.all = true;
        return true;
    }
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        // The item splits at its first dash, and each side must be a whole number: "5-", "-5" and
        // "1-2-3" are all refused, as is a backward range like "12-10".
        const std::size_t dash = item.find('-');
        long first = 0, last = 0;
        if (dash == std::string::npos) {
            if (!parseWholeNumber(item, first))
                return false;
            last = first;
        } else if (!parseWholeNumber(item.substr(0, dash), first) ||
                   !parseWholeNumber(item.substr(dash + 1), last) || last < first) {
            return false;
        }
        out.ranges.emplace_back(first, last);
    }
    // Empty text yields no items and is refused here.
    return !out.ranges.empty();
}

}  // namespace arcwing
