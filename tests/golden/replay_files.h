// Golden replays on disk and the helpers that run and compare them: an input script, its
// checkpoints (frame, mode, stage, state hash, screen hash) and the frame dumps saved at those
// checkpoints.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace arcwing::golden {

struct Checkpoint {
    long frame = 0;
    std::string mode;
    int stage = 0;
    std::string state;   // 16 hex digits
    std::string screen;  // the drawn screen's hash, 16 hex digits
};

struct ReplayFile {
    std::string name;
    long frames = 0;      // frames the replay runs
    long quitFrame = -1;  // the frame the game quits on, or -1 when it runs to the end
    std::vector<Checkpoint> checkpoints;
    std::vector<std::string> dumps;  // the saved dump of each checkpoint, in the same order
    std::string error;               // empty when both files were read
};

std::string replayDirectory();
std::string inputPath(const std::string& name);
ReplayFile loadReplay(const std::string& name);

// A JSON object flattened to (path, value) pairs in document order: "ship.x", "bullets[2].vy".
using FlatJson = std::vector<std::pair<std::string, std::string>>;
FlatJson flattenJson(const std::string& text);

// The first field whose value differs (or that only one side has), as
// "ship.y is 1200, expected 1150"; empty when every field but "screen" agrees.
std::string firstDifference(const std::string& actual, const std::string& expected);

// One value from a dump line: the text after "key": up to the next comma or brace (quotes
// removed). Empty when the key is missing.
std::string dumpValue(const std::string& line, const std::string& key);

// Runs arcwing-replay in this process and returns its standard output, one line per dumped
// frame. extraArgs are further command-line options ("--logic-only", "--autopilot", ...).
std::string runReplayInProcess(const std::vector<std::string>& args, int* status = nullptr);

// The "state" of every line that has one, in order.
std::vector<std::string> stateHashes(const std::string& output);

// True in the sanitizer build, where the game runs several times slower and malloc is the
// sanitizer's own.
constexpr bool kSanitizedBuild =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

}  // namespace arcwing::golden
