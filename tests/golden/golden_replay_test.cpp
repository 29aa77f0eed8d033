// Golden replays: recorded sessions replayed frame by frame must reach the same state hash and
// draw the same screen (its hash) at every checkpoint. The test command runs this in the
// optimised and in the sanitizer build, so the same checkpoints also show that both builds play
// and draw the same game; a drawing fault every build shares (a pass drawn out of order, a HUD
// element moved by a pixel) changes the screen hashes.
// After an intended change of behaviour, scripts/regenerate-replays.sh rewrites the
// checkpoints; `git diff tests/data/replays` then shows what changed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "golden/replay_files.h"

namespace arcwing::golden {
namespace {

struct GoldenCase {
    const char* name;
    const char* covers;
};

// autopilot: title, both stages and their bosses, game over and the title again.
// session: coins, turned controls, pause with the volume buttons, both bomb and fire
// buttons, a continue, the abandon and the quit.
// stage2-wipeout: the autopilot's stage 1, then every ship lost on stage 2 and no continue.
// barrage: fire held all game and every bomb spent, through a continue to the stage-1 boss.
const GoldenCase kGoldenCases[] = {
    {"autopilot", "the autopilot's whole game"},
    {"session", "a session at the cabinet using every button"},
    {"stage2-wipeout", "every ship lost on stage 2"},
    {"barrage", "fire held all game and every bomb spent"},
};

class GoldenReplay : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenReplay, MatchesEveryCheckpoint) {
    const ReplayFile replay = loadReplay(GetParam().name);
    ASSERT_TRUE(replay.error.empty()) << replay.error;

    std::string frames;
    for (const Checkpoint& c : replay.checkpoints) {
        frames += (frames.empty() ? "" : ",") + std::to_string(c.frame);
    }
    // Drawn in every build, the sanitizer build too: the screens are compared.
    const std::vector<std::string> args{"--input",  inputPath(replay.name),
                                        "--frames", std::to_string(replay.frames),
                                        "--dump",   frames};
    int status = 0;
    const std::string output = runReplayInProcess(args, &status);
    ASSERT_EQ(status, 0) << output;

    std::istringstream lines(output);
    std::string line;
    std::size_t next = 0;
    long quitFrame = -1;
    int mismatches = 0;
    std::string firstMismatch;
    int screenMismatches = 0;
    std::string firstScreenMismatch;
    while (std::getline(lines, line)) {
        if (const std::string quit = dumpValue(line, "quit"); !quit.empty()) {
            quitFrame = std::stol(quit);
            continue;
        }
        ASSERT_LT(next, replay.checkpoints.size()) << "more dumps than checkpoints: " << line;
        const Checkpoint& c = replay.checkpoints[next];
        const std::string& saved = replay.dumps[next];
        ++next;
        ASSERT_EQ(dumpValue(line, "frame"), std::to_string(c.frame));
        if (const std::string screen = dumpValue(line, "screen"); screen != c.screen) {
            if (screenMismatches++ == 0) {
                firstScreenMismatch = "frame " + std::to_string(c.frame) + " (" + c.mode +
                                      ", stage " + std::to_string(c.stage) + "): screen " +
                                      (screen.empty() ? "not dumped" : screen) + ", expected " +
                                      c.screen;
            }
        }
        if (dumpValue(line, "state") == c.state) {
            continue;
        }
        ++mismatches;
        if (!firstMismatch.empty()) {
            continue;
        }
        std::string field = firstDifference(line, saved);
        if (field.empty()) {
            field =
                "no dumped field differs: the change is in state the dump does not show "
                "(effects, animation counters, timers)";
        }
        firstMismatch = "frame " + std::to_string(c.frame) + " (expected " + c.mode + ", stage " +
                        std::to_string(c.stage) + "): state " + dumpValue(line, "state") +
                        ", expected " + c.state + "; first differing field: " + field;
    }
    EXPECT_EQ(mismatches, 0) << GetParam().covers << ": " << mismatches << " of "
                             << replay.checkpoints.size() << " checkpoints differ; the first is "
                             << firstMismatch
                             << "\nIf the change is intended, run scripts/regenerate-replays.sh "
                                "and review git diff tests/data/replays.";
    EXPECT_EQ(screenMismatches, 0)
        << GetParam().covers << ": " << screenMismatches << " of " << replay.checkpoints.size()
        << " checkpoints drew a different screen; the first is " << firstScreenMismatch
        << "\nIf the drawing changed on purpose, run scripts/regenerate-replays.sh, look at "
           "the screens that changed (arcwing-replay --screenshot) and give the reason in the "
           "commit.";
    EXPECT_EQ(next, replay.checkpoints.size()) << "the run ended before the last checkpoint";
    EXPECT_EQ(quitFrame, replay.quitFrame) << "the frame the game quit on";
}

INSTANTIATE_TEST_SUITE_P(Replays, GoldenReplay, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& param) {
                             std::string name = param.param.name;
                             for (char& ch : name) {
                                 if (ch == '-')
                                     ch = '_';
                             }
                             return name;
                         });

// The comparison itself: a changed field is named by its path.
TEST(GoldenReplayDiff, NamesTheFirstDifferingField) {
    const std::string saved =
        R"({"frame":5,"ship":{"x":10,"y":20},"bullets":[{"slot":1,"x":3}],"state":"aa","screen":"01"})";
    EXPECT_EQ(firstDifference(saved, saved), "");
    EXPECT_EQ(
        firstDifference(
            R"({"frame":5,"ship":{"x":10,"y":25},"bullets":[{"slot":1,"x":3}],"state":"bb","screen":"02"})",
            saved),
        "ship.y is 25, expected 20");
    EXPECT_EQ(
        firstDifference(R"({"frame":5,"ship":{"x":10,"y":20},"bullets":[],"state":"aa"})", saved),
        "bullets[0].slot is missing, expected 1");
}

}  // namespace
}  // namespace arcwing::golden
