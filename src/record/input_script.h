// Input scripts: one button event per line, "FRAME BUTTON down|up", '#' starts a comment.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace arcwing {

struct ScriptEvent {
    int frame = 0;
    int button = 0;
    bool down = false;
};

struct ScriptParseResult {
    std::vector<ScriptEvent> events;  // in frame order; a frame's events keep the file order
    std::string error;                // empty on success; otherwise names the line
    bool ok() const { return error.empty(); }
};

ScriptParseResult parseInputScript(std::istream& in);

// Writes events back in the same format, so a recorded run can be replayed.
std::string formatInputScript(const std::vector<ScriptEvent>& events);

// A frame list: "all" or comma-separated frames and ranges ("0,100,200-205").
struct FrameList {
    bool all = false;
    std::vector<std::pair<long, long>> ranges;
    bool contains(long frame) const;
};
bool parseFrameList(const std::string& text, FrameList& out);

}  // namespace arcwing
