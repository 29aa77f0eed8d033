// The worker's child process under limits: a runner that crashes, hangs, eats memory or
// floods its output ends as a failed job in bounded time, and the worker carries on.
#include "limited_child.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>

namespace arcwing {
namespace {

struct ChildCase {
    const char* name;
    const char* script;  // run by /bin/sh -c
    ChildOutcome::Ending ending;
    int status;  // exit status or signal
};

ChildLimits tightLimits() {
    ChildLimits limits;
    limits.cpuSeconds = 1;
    limits.wallMilliseconds = 3000;
    limits.outputBytes = 1000;
#ifndef ARCWING_SANITIZED
    limits.memoryBytes = 256L << 20;
#endif
    return limits;
}

const ChildCase kCases[] = {
    {"Finishes", "echo '{\"verdict\":\"verified\"}'", ChildOutcome::Ending::Exited, 0},
    {"ExitsWithItsStatus", "exit 4", ChildOutcome::Ending::Exited, 4},
    {"Crashes", "kill -SEGV $$", ChildOutcome::Ending::Signalled, SIGSEGV},
    {"SpinsPastItsProcessorTime", "while :; do :; done", ChildOutcome::Ending::Signalled, SIGXCPU},
    {"SleepsPastTheDeadline", "exec sleep 60", ChildOutcome::Ending::TimedOut, -1},
    {"ClosesItsOutputAndSleeps", "exec >&-; exec sleep 60", ChildOutcome::Ending::TimedOut, -1},
    {"LeavesAChildHoldingItsOutput", "sleep 60 & exit 0", ChildOutcome::Ending::TimedOut, -1},
};

void PrintTo(const ChildCase& c, std::ostream* out) {
    *out << c.name;
}

class LimitedChild : public ::testing::TestWithParam<ChildCase> {};

TEST_P(LimitedChild, EndsWithinItsLimits) {
    const ChildCase& c = GetParam();
    const ChildOutcome outcome = runLimited({"/bin/sh", "-c", c.script}, tightLimits());
    EXPECT_EQ(outcome.ending, c.ending) << outcome.describe();
    if (c.status >= 0) {
        EXPECT_EQ(outcome.status, c.status) << outcome.describe();
    }
    // Well within the wall-clock limit plus the time to kill and reap.
    EXPECT_LT(outcome.milliseconds, 20000);
}

INSTANTIATE_TEST_SUITE_P(Children, LimitedChild, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(LimitedChildOutput, KeepsOnlyItsLimitAndSaysItWasCut) {
    const ChildOutcome outcome =
        runLimited({"/bin/sh", "-c", "head -c 100000 /dev/zero | tr '\\0' x"}, tightLimits());
    EXPECT_EQ(outcome.ending, ChildOutcome::Ending::Exited);
    EXPECT_EQ(outcome.output.size(), 1000u);
    EXPECT_TRUE(outcome.outputCut);
}

TEST(LimitedChildStart, AProgramThatIsNotThereCannotStart) {
    const ChildOutcome outcome = runLimited({"/nonexistent/arcwing-replay"}, tightLimits());
    EXPECT_EQ(outcome.ending, ChildOutcome::Ending::CannotStart);
}

#ifndef ARCWING_SANITIZED
TEST(LimitedChildMemory, AnAllocationPastTheLimitFails) {
    // Python asks for half a gigabyte; the address-space limit refuses it.
    const ChildOutcome outcome = runLimited(
        {"/usr/bin/python3", "-c", "x = bytearray(512 * 1024 * 1024); print('allocated')"},
        tightLimits());
    EXPECT_EQ(outcome.output.find("allocated"), std::string::npos) << outcome.describe();
    EXPECT_NE(outcome.ending, ChildOutcome::Ending::TimedOut);
}
#endif

}  // namespace
}  // namespace arcwing
