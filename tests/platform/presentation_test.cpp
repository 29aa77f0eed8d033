// The picture reaches the window turned for the presentation, every pixel looked up once, and
// at a whole-number scale that fits the display.
#include "platform/presentation.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/screen_fit.h"

namespace arcwing {
namespace {

// The one-pixel surfaces are there for their pixel formats alone: 5-6-5 bits in 16 on one side,
// eight bits per channel in 32 on the other.
struct Formats {
    SDL_Surface* from = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_Surface* to = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ~Formats() {
        SDL_FreeSurface(from);
        SDL_FreeSurface(to);
    }
    ColourLookup lookup() const { return ColourLookup(*from->format, *to->format); }
};

TEST(Presentation, SixteenBitColoursBecomeThirtyTwoBit) {
    const Formats formats;
    const ColourLookup colours = formats.lookup();
    EXPECT_EQ(colours[0x0000], 0x000000u);
    // Full intensity has to stay full. Merely shifting five bits up would turn 31 into 248, where
    // 255 is expected.
    EXPECT_EQ(colours[0xFFFF], 0xFFFFFFu);
    EXPECT_EQ(colours[0xF800], 0xFF0000u);
    EXPECT_EQ(colours[0x07E0], 0x00FF00u);
    EXPECT_EQ(colours[0x001F], 0x0000FFu);
}

// A 3 x 2 picture with a pixel per letter, presented into a target with a wider pitch, so a
// wrong row or column stride shows.
TEST(Presentation, EachPresentationTurnsThePicture) {
    const Formats formats;
    const ColourLookup colours = formats.lookup();
    // a b c
    // d e f
    const std::vector<std::uint16_t> picture{'a', 'b', 'c', 0, 'd', 'e', 'f', 0};  // pitch 4
    struct Case {
        Presentation presentation;
        int scale;
        std::vector<std::string> rows;
    };
    // Upright's first row, "cf", is the right-hand column read downwards: a quarter turn
    // anticlockwise. UprightOther starts with "da", the left-hand column read upwards, which is
    // the clockwise turn. At scale 2 each letter becomes a block of two by two.
    const Case cases[] = {
        {Presentation::Upright, 1, {"cf", "be", "ad"}},
        {Presentation::UprightOther, 1, {"da", "eb", "fc"}},
        {Presentation::Wide, 1, {"abc", "def"}},
        {Presentation::Upright, 2, {"ccff", "ccff", "bbee", "bbee", "aadd", "aadd"}},
        {Presentation::Wide,
         3,
         {"aaabbbccc", "aaabbbccc", "aaabbbccc", "dddeeefff", "dddeeefff", "dddeeefff"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(presentationInfo(c.presentation).name) + " x" +
                     std::to_string(c.scale));
        // The upright presentations swap the sides, so 3 x 2 becomes 2 x 3, while Wide keeps them.
        const Size size = presentedSize(c.presentation, {3, 2});
        // Five spare pixels end each target row. Upright at scale 2 is 4 pixels wide with a pitch
        // of 9.
        const int pitch = size.w * c.scale + 5;
        // The fill is a value none of the letters converts to, so a pixel that was not written, or
        // one written outside the picture, can be told apart.
        std::vector<std::uint32_t> target(static_cast<std::size_t>(pitch) * size.h * c.scale,
                                          0xDEAD);
        presentPicture(c.presentation, {picture.data(), 3, 2, 4},
                       {target.data(), size.w * c.scale, size.h * c.scale, pitch}, colours,
                       c.scale);
        // The loops below index the target by the expected rows, so a wrong size has to stop the
        // test before they read past the buffer.
        ASSERT_EQ(c.rows.size(), static_cast<std::size_t>(size.h * c.scale));
        for (std::size_t y = 0; y < c.rows.size(); ++y) {
            for (std::size_t x = 0; x < c.rows[y].size(); ++x) {
                EXPECT_EQ(target[y * pitch + x], colours[static_cast<std::uint16_t>(c.rows[y][x])])
                    << "at " << x << "," << y;
            }
            // The first spare pixel after each row must still hold the fill, which catches a row
            // drawn too wide.
            EXPECT_EQ(target[y * pitch + c.rows[y].size()], 0xDEADu) << "past row " << y;
        }
    }
}

TEST(Presentation, NamesAndCycle) {
    Presentation p{};
    EXPECT_TRUE(presentationFromName("upright-other", p));
    EXPECT_EQ(p, Presentation::UprightOther);
    EXPECT_FALSE(presentationFromName("sideways", p));
    // Three steps lead through the three presentations and back to the first.
    EXPECT_EQ(nextPresentation(Presentation::Upright), Presentation::UprightOther);
    EXPECT_EQ(nextPresentation(Presentation::UprightOther), Presentation::Wide);
    EXPECT_EQ(nextPresentation(Presentation::Wide), Presentation::Upright);
}

TEST(ScreenFit, LargestWholeScaleThatFitsTheUsableArea) {
    struct Case {
        Size display;
        int portrait, wide;
    };
    // At 1280 x 800 the wide picture fits three times (720 lines), but at 1366 x 768 only twice,
    // because the usable area is smaller than the display. At 200 x 100 neither picture fits and
    // the scale still stays at 1.
    const Case cases[] = {
        {{1280, 800}, 2, 3},  {{1920, 1080}, 3, 4}, {{1366, 768}, 2, 2},
        {{3840, 2160}, 6, 8}, {{800, 600}, 1, 2},   {{200, 100}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.display.w) + "x" + std::to_string(c.display.h));
        EXPECT_EQ(fitScale({240, 320}, usableArea(c.display)), c.portrait);
        EXPECT_EQ(fitScale({320, 240}, usableArea(c.display)), c.wide);
    }
}

TEST(ScreenFit, FullscreenCentresWholePixelsOnBlack) {
    // Height decides here: 1080 / 320 gives 3, so the picture is 720 x 960 and the 120 lines left
    // over are split into 60 above and 60 below.
    const Placement portrait = placeFullscreen({240, 320}, {1920, 1080});
    EXPECT_EQ(portrait.scale, 3);
    EXPECT_EQ(portrait.x, (1920 - 720) / 2);
    EXPECT_EQ(portrait.y, 60);
    // The width would allow 4, but 800 / 240 allows only 3. The picture is 960 x 720, leaving 160
    // at each side and 40 above and below.
    const Placement wide = placeFullscreen({320, 240}, {1280, 800});
    EXPECT_EQ(wide.scale, 3);
    EXPECT_EQ(wide.x, 160);
    EXPECT_EQ(wide.y, 40);
}

}  // namespace
}  // namespace arcwing
