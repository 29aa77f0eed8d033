/*
 * Pins the rounding of two integer helpers at and around zero, where truncating, flooring and
 * clamping differ.
 */
#include <gtest/gtest.h>

#include "gfx/draw.h"

namespace arcwing {
namespace {

TEST(PixelHelpers, TruncateTowardZero) {
    struct Case {
        int tenths, pixels;
    };
    for (const Case c : {Case{-15, -1}, Case{-5, 0}, Case{-10, -1}, Case{15, 1}, Case{0, 0}}) {
        EXPECT_EQ(toPixels(c.tenths), c.pixels) << c.tenths;
    }
    EXPECT_EQ(divideDown(99, 100), 0);
    EXPECT_EQ(divideDown(100, 100), 1);
    // Plain division would truncate this to -1; a negative dividend gives 0 here.
    EXPECT_EQ(divideDown(-7, 4), 0);
}

}  // namespace
}  // namespace arcwing
