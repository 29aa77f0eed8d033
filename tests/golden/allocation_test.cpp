// Nothing is allocated while a stage is played: arcwing-alloc-count plays the autopilot's
// whole game with counting allocation functions switched on around each frame, from the first
// play frame to the title after the game over. Left out: the stage-load frames (they load the
// stage's pictures), the autopilot's own thinking and the runner's bookkeeping between frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "golden/replay_files.h"

namespace {

using arcwing::golden::kSanitizedBuild;

std::string allocCountProgram() {
    std::string replay = ARCWING_REPLAY;
    return replay.substr(0, replay.rfind('/') + 1) + "arcwing-alloc-count";
}

struct AllocCase {
    const char* name;
    const char* options;
};

// Drawn (every picture copied), logic-only, and drawn and flipped onto the dummy display.
const AllocCase kAllocCases[] = {
    {"Drawn", ""},
    {"LogicOnly", "--logic-only"},
    {"Presented", "--present"},
};

class AllocationsDuringPlay : public ::testing::TestWithParam<AllocCase> {};

TEST_P(AllocationsDuringPlay, NoneOverTheWholeGame) {
    const std::string command = allocCountProgram() + " " + GetParam().options + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
        pclose(pipe);
    }
    long frames = -1, stageLoads = -1, news = -1, mallocs = -2;
    int finished = 0;
    const std::size_t at = output.find("frames ");
    ASSERT_NE(at, std::string::npos) << output;
    const int read = std::sscanf(output.c_str() + at,
                                 "frames %ld stage_loads %ld new %ld malloc %ld finished %d",
                                 &frames, &stageLoads, &news, &mallocs, &finished);
    ASSERT_EQ(read, 5) << output;
    EXPECT_EQ(finished, 1) << "the autopilot did not finish its game";
    EXPECT_GT(frames, 4000) << "a whole game is over 4,000 counted frames";
    EXPECT_EQ(stageLoads, 1) << "the stage-2 load is the one frame left out";
    EXPECT_EQ(news, 0) << output;
    // The sanitizer build keeps its own malloc and reports -1: only operator new is counted
    // there. Everywhere else malloc must be counted, so a counter switched off is seen.
    EXPECT_EQ(mallocs, kSanitizedBuild ? -1 : 0) << output;
}

INSTANTIATE_TEST_SUITE_P(Modes, AllocationsDuringPlay, ::testing::ValuesIn(kAllocCases),
                         [](const ::testing::TestParamInfo<AllocCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
