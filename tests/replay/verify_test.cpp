// The runner's verification mode on the golden replays, written out as the game writes a
// player's run, and on forged copies of them: each forgery is caught with its reason.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

#include "support/run_command.h"

namespace arcwing {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// A field of the report: a string (its escapes left as they are) or a number.
std::string field(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const std::size_t at = json.find(key);
    if (at == std::string::npos) {
        return "(no " + name + ")";
    }
    std::size_t begin = at + key.size();
    std::size_t end = begin;
    if (json[begin] == '"') {
        for (end = ++begin; end < json.size() && json[end] != '"'; ++end) {
            end += json[end] == '\\' ? 1 : 0;
        }
    } else {
        end = json.find_first_not_of("-0123456789", begin);
    }
    return json.substr(begin, end - begin);
}

// Where the first event line on or after the frame starts.
std::size_t eventLineFrom(const std::string& text, long frame) {
    std::size_t at = 0;
    while ((at = text.find('\n', at)) != std::string::npos) {
        ++at;
        if (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) &&
            std::stol(text.substr(at)) >= frame) {
            return at;
        }
    }
    ADD_FAILURE() << "no event on or after frame " << frame;
    return text.size();
}

std::string framesOf(const std::string& golden) {
    std::ifstream in(std::string(ARCWING_SOURCE_DIR) + "/tests/data/replays/" + golden +
                     ".checkpoints");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("frames ", 0) == 0) {
            return line.substr(7);
        }
    }
    return "0";
}

// A golden replay as a player's recorded run: the game's version, its marks, its end.
std::string annotated(const std::string& golden) {
    const std::string out = ::testing::TempDir() + "arcwing-verify-" + golden + ".run";
    const CommandOutcome made =
        runCommand(std::string(ARCWING_REPLAY) + " --data " + ARCWING_ASSET_DIR + " --verify " +
                   ARCWING_SOURCE_DIR + "/tests/data/replays/" + golden + ".input --frames " +
                   framesOf(golden) + " --annotate " + out);
    EXPECT_EQ(made.status, 0) << made.output;
    return out;
}

CommandOutcome verify(const std::string& path, const std::string& extra = "") {
    return runCommand(std::string(ARCWING_REPLAY) + " --data " + ARCWING_ASSET_DIR + " --verify " +
                      path + extra + " 2>/dev/null");
}

class GoldenRunVerifies : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenRunVerifies, EveryClaimHolds) {
    const std::string run = annotated(GetParam());
    const CommandOutcome result = verify(run);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(field(result.output, "verdict"), "verified") << result.output;
    EXPECT_EQ(field(result.output, "version"), ARCWING_TEST_VERSION);
    // Each golden replay plays one game to its end, and scores.
    EXPECT_NE(field(result.output, "ended"), "-1") << result.output;
    EXPECT_GT(std::stol(field(result.output, "score")), 0) << result.output;
    const std::string text = readFile(run);
    EXPECT_NE(text.find("score " + field(result.output, "score") + "\n"), std::string::npos)
        << "the claim names the replayed score";
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenRunVerifies,
                         ::testing::Values("autopilot", "barrage", "session", "stage2-wipeout"),
                         [](const auto& param) {
                             std::string name = param.param;
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return name;
                         });

// Forgeries of the autopilot's run, each a change to its text.
struct Forgery {
    const char* name;
    std::function<std::string(const std::string&)> change;
    const char* verdict;
    const char* reason;  // a part of the reason given
};

// The text with the word after the first `after` (from `from` on) replaced by what `with`
// makes of it; a word ends at a space, a comma, a colon or the end of the line.
std::string replaceAfter(const std::string& text, const std::string& after,
                         const std::function<std::string(const std::string&)>& with,
                         std::size_t from = 0) {
    const std::size_t at = text.find(after, from);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no \"" << after << "\" to change";
        return text;
    }
    const std::size_t begin = at + after.size();
    const std::size_t end = text.find_first_of(" ,:\n", begin);
    return text.substr(0, begin) + with(text.substr(begin, end - begin)) + text.substr(end);
}

std::string plusOne(const std::string& number) {
    return std::to_string(std::stol(number) + 1);
}

const Forgery kForgeries[] = {
    {"ScoreOneHigher",
     [](const std::string& t) { return replaceAfter(t, "game over, score ", plusOne); }, "forged",
     "the recording claims game over on frame"},
    {"EndFrameMoved",
     [](const std::string& t) {
         return replaceAfter(t, "# frame ", plusOne, t.rfind("# frame ", t.find(": game over")));
     },
     "forged", "the replay has game over on frame"},
    {"EndStateChanged",
     [](const std::string& t) {
         return replaceAfter(t, ", state ", [](std::string hash) {
             hash.back() = hash.back() == '0' ? '1' : '0';
             return hash;
         });
     },
     "forged", "the run ends in state"},
    {"OneEventMoved",
     [](const std::string& t) {
         // The first release of a button between frames 100 and 199, a frame later.
         for (std::size_t at = eventLineFrom(t, 100); at < t.size(); at = t.find('\n', at) + 1) {
             const std::string line = t.substr(at, t.find('\n', at) - at);
             if (std::stol(line) < 200 && line.size() > 3 &&
                 line.compare(line.size() - 3, 3, " up") == 0) {
                 return replaceAfter(t, "\n", plusOne, at - 1);
             }
         }
         ADD_FAILURE() << "no release between frames 100 and 199";
         return t;
     },
     "forged", "the run ends in state"},
    {"EventsCutFromTheMiddle",
     [](const std::string& t) {
         // Everything from frame 1000 to the game over, the claims after it kept.
         const std::size_t from = eventLineFrom(t, 1000);
         return t.substr(0, from) + t.substr(t.find("# frame", from));
     },
     "forged", "the replay has"},
    {"EventAfterTheEnd", [](const std::string& t) { return t + "999999 8 down\n"; }, "forged",
     "after the run's end"},
    // Past the five hours a verification plays, yet within the ten hours a recording may hold.
    {"FrameCountPastTheLimit",
     [](const std::string& t) {
         return replaceAfter(
             t, "# frames: ", [](const std::string&) { return std::string("2000000"); });
     },
     "too-long", "past the limit"},
    {"FrameCountPastWhatARecordingMayHold",
     [](const std::string& t) {
         return replaceAfter(
             t, "# frames: ", [](const std::string&) { return std::string("99999999"); });
     },
     "refused", "ten hours"},
    {"UnknownVersion",
     [](const std::string& t) {
         return replaceAfter(t, "# Arcwing ",
                             [](const std::string&) { return std::string("99.1"); });
     },
     "unverifiable", "made by version 99.1"},
    {"NoVersion", [](const std::string& t) { return t.substr(t.find('\n') + 1); }, "unverifiable",
     "names no version"},
    {"BadLine",
     [](const std::string& t) {
         const std::size_t at = eventLineFrom(t, 0);
         return t.substr(0, at) + "12 99 down" + t.substr(t.find('\n', at));
     },
     "refused", "is not a button number"},
    {"EventsOutOfOrder",
     [](const std::string& t) {
         const std::size_t at = eventLineFrom(t, 1000);
         return t.substr(0, at) + "5 8 down\n" + t.substr(at);
     },
     "refused", "comes after frame"},
};

void PrintTo(const Forgery& forgery, std::ostream* out) {
    *out << forgery.name;
}

class ForgedRun : public ::testing::TestWithParam<Forgery> {};

TEST_P(ForgedRun, IsCaughtWithItsReason) {
    static const std::string genuine = readFile(annotated("autopilot"));
    ASSERT_FALSE(genuine.empty());
    const Forgery& forgery = GetParam();
    const std::string path =
        ::testing::TempDir() + "arcwing-verify-forged-" + forgery.name + ".run";
    const std::string forged = forgery.change(genuine);
    ASSERT_NE(forged, genuine);
    writeFile(path, forged);
    const CommandOutcome result = verify(path);
    EXPECT_EQ(result.status, 4) << result.output;
    EXPECT_EQ(field(result.output, "verdict"), forgery.verdict) << result.output;
    EXPECT_NE(field(result.output, "reason").find(forgery.reason), std::string::npos)
        << result.output;
}

INSTANTIATE_TEST_SUITE_P(Autopilot, ForgedRun, ::testing::ValuesIn(kForgeries),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(VerifyRecording, ACutOffRunKeepsItsFinishedGamesAndNamesTheUnreachedOne) {
    const std::string genuine = readFile(annotated("autopilot"));
    // Cut in the middle of the game, then claim it ended: the claim is never reached.
    const std::string cut = genuine.substr(0, eventLineFrom(genuine, 2000)) +
                            "# frame 4000: game over, score 100\n# frame 4100: a game begins\n";
    const std::string path = ::testing::TempDir() + "arcwing-verify-cut.run";
    writeFile(path, cut);
    const CommandOutcome result = verify(path);
    EXPECT_EQ(field(result.output, "verdict"), "forged") << result.output;
    EXPECT_NE(result.output.find("\"unreached\":[{\"game\":2,\"began\":4100}]"), std::string::npos)
        << result.output;
}

TEST(VerifyRecording, TheFrameLimitStopsALongRunBeforeItPlays) {
    const CommandOutcome result = verify(annotated("autopilot"), " --frame-limit 100");
    EXPECT_EQ(field(result.output, "verdict"), "too-long") << result.output;
    EXPECT_EQ(field(result.output, "state"), "0000000000000000") << "nothing was replayed";
}

}  // namespace
}  // namespace arcwing
