// The runner's verification mode on the golden replays, written out as the game writes a
// player's run, and on forged copies of them: each forgery is caught with its reason.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <ostream>
#include <regex>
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

std::string field(const std::string& json, const std::string& name) {
    const std::regex pattern("\"" + name + "\":(\"((?:[^\"\\\\]|\\\\.)*)\"|(-?[0-9]+))");
    std::smatch match;
    if (!std::regex_search(json, match, pattern)) {
        return "(no " + name + ")";
    }
    return match[2].matched ? match[2].str() : match[3].str();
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

std::string replaceFirst(std::string text, const std::regex& pattern,
                         const std::function<std::string(const std::smatch&)>& with) {
    std::smatch match;
    if (!std::regex_search(text, match, pattern)) {
        ADD_FAILURE() << "nothing to change";
        return text;
    }
    return match.prefix().str() + with(match) + match.suffix().str();
}

std::string plusOne(const std::smatch& m) {
    return m[1].str() + std::to_string(std::stol(m[2].str()) + 1);
}

const Forgery kForgeries[] = {
    {"ScoreOneHigher",
     [](const std::string& t) {
         return replaceFirst(t, std::regex("(game over, score )([0-9]+)"), plusOne);
     },
     "forged", "the recording claims game over on frame"},
    {"EndFrameMoved",
     [](const std::string& t) {
         return replaceFirst(t, std::regex("(# frame )([0-9]+)(?=: game over)"), plusOne);
     },
     "forged", "the replay has game over on frame"},
    {"EndStateChanged",
     [](const std::string& t) {
         return replaceFirst(t, std::regex("(state [0-9a-f]{15})([0-9a-f])"), [](const auto& m) {
             return m[1].str() + (m[2].str() == "0" ? "1" : "0");
         });
     },
     "forged", "the run ends in state"},
    {"OneEventMoved",
     [](const std::string& t) {
         return replaceFirst(t, std::regex("\n(1[0-9][0-9])( [0-9]+ up\n)"), [](const auto& m) {
             return "\n" + std::to_string(std::stol(m[1].str()) + 1) + m[2].str();
         });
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
    {"FrameCountPastTheLimit",
     [](const std::string& t) {
         return replaceFirst(t, std::regex("(# frames: )([0-9]+)"),
                             [](const auto& m) { return m[1].str() + "99999999"; });
     },
     "too-long", "past the limit"},
    {"UnknownVersion",
     [](const std::string& t) {
         return replaceFirst(t, std::regex("(# Arcwing )[^,]+"),
                             [](const auto& m) { return m[1].str() + "99.1"; });
     },
     "unverifiable", "made by version 99.1"},
    {"NoVersion", [](const std::string& t) { return t.substr(t.find('\n') + 1); }, "unverifiable",
     "names no version"},
    {"BadLine",
     [](const std::string& t) {
         return replaceFirst(t, std::regex("\n[0-9]+ [0-9]+ down\n"),
                             [](const auto&) { return std::string("\n12 99 down\n"); });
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
