// Input scripts and frame lists are shared between machines, so a number in them must read
// the same on the console's 32-bit processor as on a 64-bit desktop: anything a 32-bit `long`
// could not hold is refused on both, with the line named.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "record/input_script.h"

namespace arcwing {
namespace {

struct NumberCase {
    const char* frame;
    bool accepted;
};

// The largest frame; just past it, past a 32-bit `long`, past 32 bits, far past; leading zeros.
const NumberCase kNumberCases[] = {
    {"2000000000", true},  {"2000000001", false},  {"2147483648", false},
    {"4294967296", false}, {"99999999999", false}, {"000000000007", true},
};

TEST(ScriptNumbers, FramesPastThe32BitRangeAreRefusedEverywhere) {
    for (const NumberCase& c : kNumberCases) {
        SCOPED_TRACE(c.frame);
        std::istringstream script(std::string("0 9 down\n") + c.frame + " 12 down\n");
        const ScriptParseResult parsed = parseInputScript(script);
        if (c.accepted) {
            ASSERT_TRUE(parsed.ok()) << parsed.error;
            EXPECT_EQ(parsed.events.back().frame, std::stol(c.frame));
        } else {
            EXPECT_EQ(parsed.error, std::string("line 2: frame \"") + c.frame +
                                        "\" is not a whole number of frames");
            EXPECT_TRUE(parsed.events.empty());
        }

        FrameList list;
        EXPECT_EQ(parseFrameList(std::string("0-") + c.frame, list), c.accepted);
        EXPECT_EQ(parseFrameList(c.frame, list), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(list.contains(std::stol(c.frame)));
            EXPECT_FALSE(list.contains(std::stol(c.frame) + 1));
        }
    }
}

}  // namespace
}  // namespace arcwing
