// Recordings (input scripts): one button event per line, "FRAME BUTTON down|up", '#' starts a
// comment. The desktop game writes one for every run and watches them; the headless runner
// replays them. A recording cut short by a crash may end in half a line: that line is left
// out with a warning, and the rest plays.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace arcwing {

struct ScriptEvent {
    int frame = 0;
    int button = 0;
    bool down = false;
};

// One line of a recording: an event, a line with no event (blank or a comment), or a bad line
// with what is wrong with it.
enum class ScriptLine { Event, Nothing, Bad };
ScriptLine parseScriptLine(std::string_view line, ScriptEvent& event, std::string& problem);

struct ScriptParseResult {
    std::vector<ScriptEvent> events;  // in frame order; a frame's events keep the file order
    std::string error;                // empty on success; otherwise names the line
    std::string warning;              // a cut-off last line that was left out, named
    bool ok() const { return error.empty(); }
};

ScriptParseResult parseInputScript(std::istream& in);

// Writes events back in the same format, so a recorded run can be replayed.
std::string formatInputScript(const std::vector<ScriptEvent>& events);

// A recording read as a stream, a line at a time, in memory of a fixed size whatever the
// file's: a recorded run grows without bound, and watching it must not. The events must come
// in frame order (the recorder writes them so); a line out of order is a bad line.
class RecordingReader {
  public:
    static constexpr std::size_t kLongestLine = 4096;  // longer lines are bad, unless comments

    RecordingReader();
    ~RecordingReader();
    RecordingReader(const RecordingReader&) = delete;
    RecordingReader& operator=(const RecordingReader&) = delete;

    // False with the reason (without the file's name) in error.
    bool open(const std::string& path, std::string& error);

    // The next event; false at the end of the file or at a bad line (error() names it).
    bool next(ScriptEvent& event);

    const std::string& error() const { return error_; }      // "line N: what"
    const std::string& warning() const { return warning_; }  // the cut-off last line
    // The run's length from its "# frames: N" line, once read; -1 before or without one.
    long frames() const { return frames_; }

  private:
    // Reads the next line into line_; false at the end of the file.
    bool readLine();
    bool fill();

    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    bool endOfFile_ = false;
    std::string line_;
    bool lineTooLong_ = false;
    bool lineEnded_ = false;  // the line read ends in a newline (the last may not)
    int lineNumber_ = 0;
    int lastFrame_ = 0;
    long frames_ = -1;
    std::string error_, warning_;
};

// A frame list: "all" or comma-separated frames and ranges ("0,100,200-205").
struct FrameList {
    bool all = false;
    std::vector<std::pair<long, long>> ranges;
    bool contains(long frame) const;
};
bool parseFrameList(const std::string& text, FrameList& out);

}  // namespace arcwing
