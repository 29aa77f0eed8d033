// The picture reaches the window turned for the presentation by the renderer, at a
// whole-number scale that fits the display.
#include "arcade/presentation.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arcade/screen_fit.h"

namespace arcwing {
namespace {

TEST(Presentation, SixteenBitColoursBecomeThirtyTwoBit) {
    SDL_PixelFormat* from = SDL_AllocFormat(SDL_PIXELFORMAT_RGB565);
    SDL_PixelFormat* to = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    const ColourLookup colours(*from, *to);
    SDL_FreeFormat(from);
    SDL_FreeFormat(to);
    EXPECT_EQ(colours[0x0000], 0xFF000000u);
    EXPECT_EQ(colours[0xFFFF], 0xFFFFFFFFu);
    EXPECT_EQ(colours[0xF800], 0xFFFF0000u);
    EXPECT_EQ(colours[0x07E0], 0xFF00FF00u);  // full green, as the game's screenshots have it
    EXPECT_EQ(colours[0x001F], 0xFF0000FFu);
}

// A row converted gives every pixel the colour SDL reads from it, in the renderer's texture
// format (by arithmetic) and in any other (by the table).
TEST(Presentation, RowsConvertAsSdlReadsEveryPixel) {
    std::vector<std::uint16_t> row(65536);
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint16_t>(i);
    SDL_PixelFormat* from = SDL_AllocFormat(SDL_PIXELFORMAT_RGB565);
    for (const Uint32 format : {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        SDL_PixelFormat* to = SDL_AllocFormat(format);
        const ColourLookup colours(*from, *to);
        // Whole rows take the eight-at-a-time path where there is one, single pixels the
        // other; both must give SDL's colours.
        std::vector<std::uint32_t> out(row.size()), single(row.size());
        colours.convertRow(row.data(), out.data(), static_cast<int>(row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) colours.convertRow(&row[i], &single[i], 1);
        EXPECT_EQ(out, single);
        int wrong = 0;
        for (std::size_t i = 0; i < row.size(); ++i) {
            Uint8 r = 0, g = 0, b = 0, a = 0;
            SDL_GetRGB(row[i], from, &r, &g, &b);
            Uint8 r2 = 0, g2 = 0, b2 = 0;
            SDL_GetRGBA(out[i], to, &r2, &g2, &b2, &a);
            if (r != r2 || g != g2 || b != b2 || a != 0xFF)
                ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        SDL_FreeFormat(to);
    }
    SDL_FreeFormat(from);
}

// The rectangle the unturned picture is drawn into, and the turn, put the turned picture
// exactly on the presented size times the scale from the placement's corner: the renderer
// turns about the rectangle's centre, so the centres must agree. Upright turns a quarter
// counter-clockwise (SDL counts clockwise).
TEST(Presentation, TheRendererTurnsThePictureOntoItsPlace) {
    struct Case {
        Presentation presentation;
        int scale, left, top;
        RendererCopy expected;
    };
    const Case cases[] = {
        {Presentation::Upright, 1, 0, 0, {-90, -40, 40, 320, 240}},
        {Presentation::UprightOther, 1, 0, 0, {90, -40, 40, 320, 240}},
        {Presentation::Wide, 1, 0, 0, {0, 0, 0, 320, 240}},
        {Presentation::Upright, 3, 100, 20, {-90, -20, 140, 960, 720}},
        {Presentation::Wide, 2, 7, 9, {0, 7, 9, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(presentationInfo(c.presentation).name) + " x" +
                     std::to_string(c.scale));
        const RendererCopy copy = rendererCopy(c.presentation, {320, 240}, c.scale, c.left, c.top);
        EXPECT_EQ(copy.angle, c.expected.angle);
        EXPECT_EQ(copy.x, c.expected.x);
        EXPECT_EQ(copy.y, c.expected.y);
        EXPECT_EQ(copy.w, c.expected.w);
        EXPECT_EQ(copy.h, c.expected.h);
        // Turned about its centre, the rectangle covers the presented size from the corner.
        const Size shown = presentedSize(c.presentation, {320 * c.scale, 240 * c.scale});
        EXPECT_EQ(copy.x + copy.w / 2, c.left + shown.w / 2.0);
        EXPECT_EQ(copy.y + copy.h / 2, c.top + shown.h / 2.0);
    }
}

TEST(Presentation, NamesAndCycle) {
    Presentation p{};
    EXPECT_TRUE(presentationFromName("upright-other", p));
    EXPECT_EQ(p, Presentation::UprightOther);
    EXPECT_FALSE(presentationFromName("sideways", p));
    EXPECT_EQ(nextPresentation(Presentation::Upright), Presentation::UprightOther);
    EXPECT_EQ(nextPresentation(Presentation::UprightOther), Presentation::Wide);
    EXPECT_EQ(nextPresentation(Presentation::Wide), Presentation::Upright);
}

TEST(ScreenFit, LargestWholeScaleThatFitsTheUsableArea) {
    struct Case {
        Size display;
        int portrait, wide;
    };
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
    const Placement portrait = placeFullscreen({240, 320}, {1920, 1080});
    EXPECT_EQ(portrait.scale, 3);
    EXPECT_EQ(portrait.x, (1920 - 720) / 2);
    EXPECT_EQ(portrait.y, 60);
    const Placement wide = placeFullscreen({320, 240}, {1280, 800});
    EXPECT_EQ(wide.scale, 3);
    EXPECT_EQ(wide.x, 160);
    EXPECT_EQ(wide.y, 40);
}

}  // namespace
}  // namespace arcwing
