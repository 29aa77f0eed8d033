// Arbitrary bytes through the input-script and frame-list parsers: no crash; a script that
// parses has every event in range and in frame order, and writing it out and reading it back
// gives the same events.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "record/input_script.h"

namespace {

// The abort is what turns a broken rule into a finding: libFuzzer keeps the input that was running
// when the process died, and the line on stderr tells which rule it broke. Since this never
// returns, the checks need no way out after calling it.
[[noreturn]] void broken(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

bool sameEvents(const std::vector<arcwing::ScriptEvent>& a,
                const std::vector<arcwing::ScriptEvent>& b) {
    // Equal sizes first, so that the loop may index b by a's positions.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].frame != b[i].frame || a[i].button != b[i].button || a[i].down != b[i].down)
            return false;
    }
    return true;
}

void checkScript(const std::string& text) {
    std::istringstream in(text);
    const arcwing::ScriptParseResult parsed = arcwing::parseInputScript(in);
    if (!parsed.ok()) {
        // A refused script must leave no events from the lines before the bad one, and its error
        // must begin with "line ".
        if (!parsed.events.empty())
            broken("a refused script kept events", parsed.error);
        if (parsed.error.rfind("line ", 0) != 0)
            broken("the error does not name the line", parsed.error);
        return;
    }
    int lastFrame = 0;
    for (const arcwing::ScriptEvent& e : parsed.events) {
        if (e.frame < 0 || e.button < 0 || e.button > 18)
            broken("event out of range", std::to_string(e.frame) + " " + std::to_string(e.button));
        // Equal frames pass, since several buttons may change in one frame: 5, 5, 7 is in order,
        // 5, 4 is not.
        if (e.frame < lastFrame)
            broken("events out of frame order", std::to_string(e.frame));
        lastFrame = e.frame;
    }
    // The events are compared, not the text, so the input may be spelled differently from what
    // formatInputScript writes.
    const std::string written = arcwing::formatInputScript(parsed.events);
    std::istringstream again(written);
    const arcwing::ScriptParseResult reread = arcwing::parseInputScript(again);
    if (!reread.ok())
        broken("a written script does not parse", reread.error + "\n" + written);
    if (!sameEvents(parsed.events, reread.events))
        broken("writing and reading back changed the events", written);
}

void checkFrameList(const std::string& text) {
    arcwing::FrameList list;
    if (!arcwing::parseFrameList(text, list))
        return;
    if (list.all)
        return;
    if (list.ranges.empty())
        broken("an accepted frame list has no frames", text);
    // Both ends belong to a range: 7 to 7 is one frame, 7 to 6 is refused.
    for (const auto& [first, last] : list.ranges) {
        if (first < 0 || last < first)
            broken("bad range", text);
        if (!list.contains(first) || !list.contains(last))
            broken("a range does not contain its ends", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The size is passed because the data has no terminator; zero bytes inside it reach the
    // parsers too.
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkScript(text);
    // Frame lists come from one command-line argument: up to the first line break.
    checkFrameList(text.substr(0, text.find('\n')));
    return 0;
}
