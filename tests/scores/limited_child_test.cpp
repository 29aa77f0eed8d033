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
    int status;             // exit status or signal
    long wallMilliseconds;  // short only where the deadline is what is tested
};

// A busy machine may take many seconds to give a child its one second of processor time.
constexpr long kPatient = 300'000;
constexpr long kDeadline = 2000;

ChildLimits tightLimits(long wallMilliseconds = kPatient) {
    ChildLimits limits;
    limits.cpuSeconds = 1;
    limits.wallMilliseconds = wallMilliseconds;
    limits.outputBytes = 1000;
#ifndef ARCWING_SANITIZED
    limits.memoryBytes = 256L << 20;
#endif
    return limits;
}

const ChildCase kCases[] = {
    {"Finishes", "echo '{\"verdict\":\"verified\"}'", ChildOutcome::Ending::Exited, 0, kPatient},
    {"ExitsWithItsStatus", "exit 4", ChildOutcome::Ending::Exited, 4, kPatient},
    {"Crashes", "kill -SEGV $$", ChildOutcome::Ending::Signalled, SIGSEGV, kPatient},
    {"SpinsPastItsProcessorTime", "while :; do :; done", ChildOutcome::Ending::Signalled, SIGXCPU,
     kPatient},
    {"SleepsPastTheDeadline", "exec sleep 60", ChildOutcome::Ending::TimedOut, -1, kDeadline},
    {"ClosesItsOutputAndSleeps", "exec >&-; exec sleep 60", ChildOutcome::Ending::TimedOut, -1,
     kDeadline},
    {"LeavesAChildHoldingItsOutput", "sleep 60 & exit 0", ChildOutcome::Ending::TimedOut, -1,
     kDeadline},
};

void PrintTo(const ChildCase& c, std::ostream* out) {
    *out << c.name;
}

class LimitedChild : public ::testing::TestWithParam<ChildCase> {};

TEST_P(LimitedChild, EndsWithinItsLimits) {
    const ChildCase& c = GetParam();
    const ChildOutcome outcome =
        runLimited({"/bin/sh", "-c", c.script}, tightLimits(c.wallMilliseconds));
    EXPECT_EQ(outcome.ending, c.ending) << outcome.describe();
    if (c.status >= 0) {
        EXPECT_EQ(outcome.status, c.status) << outcome.describe();
    }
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
