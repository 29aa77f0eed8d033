// Reading golden replays, flattening frame dumps and running the headless runner in-process.
#include "golden/replay_files.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "headless.h"

namespace arcwing::golden {

// Loads a recorded session's expectations, runs the headless runner inside the test process and
// picks its text output apart. A test loads a ReplayFile, passes its input path and frames to
// runReplayInProcess, then reads single fields from each output line with dumpValue. When a
// checkpoint differs, firstDifference flattens both dumps into path and value pairs and names the
// first disagreement. Failures are reported as text, in ReplayFile::error or in the returned
// string.
std::string replayDirectory() {
    return std::string(ARCWING_SOURCE_DIR) + "/tests/data/replays";
}

std::string inputPath(const std::string& name) {
    return replayDirectory() + "/" + name + ".input";
}

// Callers must test error first, because a failed load can return a partly filled result.
ReplayFile loadReplay(const std::string& name) {
    ReplayFile replay;
    replay.name = name;
    const std::string base = replayDirectory() + "/" + name;
    std::ifstream checkpoints(base + ".checkpoints");
    std::ifstream dumps(base + ".json");
    if (!checkpoints || !dumps) {
        replay.error = "cannot read " + base + ".checkpoints and .json";
        return replay;
    }
    std::string line;
    while (std::getline(checkpoints, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "frames") {
            words >> replay.frames;
        } else if (first == "quit") {
            words >> replay.quitFrame;
        } else {
            Checkpoint c;
            c.frame = std::stol(first);
            words >> c.mode >> c.stage >> c.state >> c.screen;
            // A line without the fifth column leaves the screen empty and is rejected here, as is
            // a hash that is not 16 characters long.
            if (c.screen.size() != 16) {
                replay.error = base + ".checkpoints: frame " + first + " has no screen hash";
                return replay;
            }
            replay.checkpoints.push_back(c);
        }
    }
    while (std::getline(dumps, line)) {
        if (!line.empty()) {
            replay.dumps.push_back(line);
        }
    }
    // Dumps are matched to checkpoints by position, dumps[i] to checkpoints[i], so the two counts
    // must agree.
    if (replay.frames <= 0 || replay.checkpoints.empty() ||
        replay.dumps.size() != replay.checkpoints.size()) {
        replay.error = base + ": need a frames line and one saved dump per checkpoint";
    }
    return replay;
}

namespace {

// A small reader for the runner's own dumps: objects, arrays, numbers and plain strings.
class Flattener {
  public:
    // Only a reference is kept, so the text must outlive the reader. run() moves the result out,
    // which makes each reader good for one call.
    explicit Flattener(const std::string& text) : text_(text) {}
    FlatJson run() {
        value("");
        return std::move(out_);
    }

  private:
    void skipSpace() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    // Expects to stand on the opening quote and leaves the position after the closing one. Escapes
    // are not decoded; the next quote ends the string.
    std::string string() {
        std::string s;
        ++at_;  // opening quote
        while (at_ < text_.size() && text_[at_] != '"') s += text_[at_++];
        ++at_;
        return s;
    }
    // Descends recursively and adds one entry per plain value, named by its path: an x of 10
    // inside ship becomes ship.x with 10. An object adds no entry of its own, so an empty one
    // leaves no trace.
    void value(const std::string& path) {
        skipSpace();
        if (at_ >= text_.size()) {
            return;
        }
        const char c = text_[at_];
        if (c == '{') {
            ++at_;
            for (skipSpace(); at_ < text_.size() && text_[at_] != '}'; skipSpace()) {
                const std::string key = string();
                skipSpace();
                ++at_;  // colon
                value(path.empty() ? key : path + "." + key);
                skipSpace();
                if (at_ < text_.size() && text_[at_] == ',')
                    ++at_;
            }
            ++at_;
        } else if (c == '[') {
            ++at_;
            int index = 0;
            for (skipSpace(); at_ < text_.size() && text_[at_] != ']'; skipSpace()) {
                value(path + "[" + std::to_string(index++) + "]");
                skipSpace();
                if (at_ < text_.size() && text_[at_] == ',')
                    ++at_;
            }
            ++at_;
            // Added after the elements, so a comparison names a missing bullets[0].slot before the
            // changed length. For an empty array this is the only entry.
            out_.emplace_back(path + ".length", std::to_string(index));
        } else if (c == '"') {
            out_.emplace_back(path, string());
        } else {
            std::string word;
            while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '}' &&
                   text_[at_] != ']' && !std::isspace(static_cast<unsigned char>(text_[at_]))) {
                word += text_[at_++];
            }
            out_.emplace_back(path, word);
        }
    }

    const std::string& text_;
    std::size_t at_ = 0;
    FlatJson out_;
};

}  // namespace

FlatJson flattenJson(const std::string& text) {
    return Flattener(text).run();
}

std::string firstDifference(const std::string& actual, const std::string& expected) {
    const FlatJson a = flattenJson(actual);
    const FlatJson e = flattenJson(expected);
    auto find = [](const FlatJson& flat, const std::string& key) -> const std::string* {
        for (const auto& [path, value] : flat) {
            if (path == key)
                return &value;
        }
        return nullptr;
    };
    // In document order of the expected dump, then anything only the new dump has.
    for (const auto& [path, value] : e) {
        // The golden test compares screen hashes on their own, so a changed picture is not named
        // as the differing field.
        if (path == "screen")
            continue;
        const std::string* other = find(a, path);
        if (other == nullptr) {
            return path + " is missing, expected " + value;
        }
        if (*other != value) {
            return path + " is " + *other + ", expected " + value;
        }
    }
    // Paths in the expected dump have all matched by now, so this pass only looks for extra ones.
    for (const auto& [path, value] : a) {
        if (path != "screen" && find(e, path) == nullptr) {
            return path + " is " + value + ", expected no such field";
        }
    }
    return "";
}

std::string dumpValue(const std::string& line, const std::string& key) {
    // The quotes and colon keep the key frame from matching frames. The first match at any depth
    // wins and the value ends at the next comma or closing brace, so this suits numbers and plain
    // strings, not nested values.
    const std::string marker = "\"" + key + "\":";
    const std::size_t at = line.find(marker);
    if (at == std::string::npos) {
        return "";
    }
    std::size_t begin = at + marker.size();
    std::size_t end = line.find_first_of(",}", begin);
    std::string value = line.substr(begin, end - begin);
    if (value.size() >= 2 && value.front() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

std::string runReplayInProcess(const std::vector<std::string>& args, int* status) {
    std::vector<std::string> words{"arcwing-replay", "--assets", ARCWING_ASSET_DIR};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into words, which must not grow or change from here on.
    for (std::string& w : words) argv.push_back(w.data());
    HeadlessOptions options;
    std::string error;
    std::ostringstream out, err;
    // Stays 2 when the arguments do not parse, in which case the runner is not started.
    int result = 2;
    if (parseHeadlessArgs(static_cast<int>(argv.size()), argv.data(), options, error)) {
        result = runHeadless(options, out, err);
    } else {
        err << error;
    }
    if (status != nullptr) {
        *status = result;
    }
    if (result != 0) {
        return "runner failed (" + std::to_string(result) + "): " + err.str();
    }
    return out.str();
}

std::vector<std::string> stateHashes(const std::string& output) {
    std::vector<std::string> hashes;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string state = dumpValue(line, "state");
        // Lines without a state are skipped, so the result is indexed by dump and not by frame
        // number.
        if (!state.empty()) {
            hashes.push_back(state);
        }
    }
    return hashes;
}

}  // namespace arcwing::golden
