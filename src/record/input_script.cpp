// Input script and frame list parsing.
#include "record/input_script.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace arcwing {
namespace {

inline constexpr int kLastButton = 18;
// Frame numbers stop here: past it a number would not fit a 32-bit `long` and would read
// differently on the console's processor than on a 64-bit machine. (At 60 frames a second
// it is more than a year of play.)
inline constexpr long long kLargestNumber = 2'000'000'000;

bool parseWholeNumber(const std::string& text, long& out) {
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

}  // namespace

ScriptParseResult parseInputScript(std::istream& in) {
    ScriptParseResult result;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream words(line);
        std::string frameText, buttonText, actionText, extra;
        if (!(words >> frameText)) {
            continue;  // blank or comment-only line
        }
        long frame = 0, button = 0;
        const bool complete = static_cast<bool>(words >> buttonText >> actionText);
        const bool trailing = static_cast<bool>(words >> extra);
        std::string problem;
        if (!complete || trailing) {
            problem = "expected \"FRAME BUTTON down|up\"";
        } else if (!parseWholeNumber(frameText, frame)) {
            problem = "frame \"" + frameText + "\" is not a whole number of frames";
        } else if (!parseWholeNumber(buttonText, button) || button > kLastButton) {
            problem = "button \"" + buttonText + "\" is not a button number 0-18";
        } else if (actionText != "down" && actionText != "up") {
            problem = "action \"" + actionText + "\" is neither down nor up";
        }
        if (!problem.empty()) {
            result.events.clear();
            result.error = "line " + std::to_string(lineNumber) + ": " + problem;
            return result;
        }
        result.events.push_back(
            {static_cast<int>(frame), static_cast<int>(button), actionText == "down"});
    }
    std::stable_sort(result.events.begin(), result.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return result;
}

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
    return std::any_of(ranges.begin(), ranges.end(), [frame](const std::pair<long, long>& r) {
        return frame >= r.first && frame <= r.second;
    });
}

bool parseFrameList(const std::string& text, FrameList& out) {
    out = FrameList{};
    if (text == "all") {
        out.all = true;
        return true;
    }
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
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
    return !out.ranges.empty();
}

}  // namespace arcwing
