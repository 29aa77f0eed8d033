// The runner's screenshots: enlarged by whole pixels, and turned as the upright window shows
// the picture, checked on a small picture whose every pixel has its own colour.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "headless.h"
#include "png_writer.h"

namespace arcwing {
namespace {

constexpr int kWidth = 4;
constexpr int kHeight = 3;

// In five-bit red a step in y is one level and a step in x is six: the top bits are 5 + 6x + y,
// from 5 to 25 on this picture. As y stays below 6, no two pixels share a red even after the loss
// to 16-bit colour.
Uint8 red(int x, int y) {
    return static_cast<Uint8>(40 + 48 * x + 8 * y);
}
// Here y takes the large step: in six bits the value is 7 + 15y + x, again different for each
// pixel.
Uint8 green(int x, int y) {
    return static_cast<Uint8>(30 + 60 * y + 4 * x);
}

// Frees its surface when the scope ends, also when a failed ASSERT returns early; a copy would
// free it twice, so copying is deleted.
struct Surface {
    SDL_Surface* s;
    explicit Surface(SDL_Surface* surface) : s(surface) {}
    ~Surface() {
        if (s != nullptr)
            SDL_FreeSurface(s);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

// Checks that picture pixel (px, py) shows screen pixel (x, y). It goes by the loaded picture's
// own pitch and pixel size, since the PNG need not come back in the screen's format.
void expectPixel(SDL_Surface* picture, int px, int py, int x, int y) {
    Uint8 r = 0, g = 0, b = 0;
    const auto* row = static_cast<const Uint8*>(picture->pixels) + py * picture->pitch;
    Uint32 value = 0;
    std::memcpy(&value, row + px * picture->format->BytesPerPixel, picture->format->BytesPerPixel);
    SDL_GetRGB(value, picture->format, &r, &g, &b);
    // 16-bit colour keeps the top bits of each channel.
    EXPECT_EQ(r >> 3, red(x, y) >> 3) << "picture pixel " << px << "," << py;
    // Green has six bits in the 5-6-5 layout, so only two are dropped.
    EXPECT_EQ(g >> 2, green(x, y) >> 2) << "picture pixel " << px << "," << py;
}

TEST(Screenshot, ScaledAndTurnedUpright) {
    Surface screen(
        SDL_CreateRGBSurface(SDL_SWSURFACE, kWidth, kHeight, 16, 0xF800, 0x07E0, 0x001F, 0));
    ASSERT_NE(screen.s, nullptr);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Uint16 value =
                static_cast<Uint16>(SDL_MapRGB(screen.s->format, red(x, y), green(x, y), 0));
            std::memcpy(static_cast<Uint8*>(screen.s->pixels) + y * screen.s->pitch + x * 2, &value,
                        2);
        }
    // A writable array, because mkdtemp puts the real name over the X's in place.
    char dir[] = "/tmp/arcwing-screenshot-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string wide = std::string(dir) + "/wide.png";
    const std::string upright = std::string(dir) + "/upright.png";
    ASSERT_EQ(savePng(screen.s, wide, 3), "");
    ASSERT_EQ(savePng(screen.s, upright, 2, true), "");

    Surface widePicture(IMG_Load(wide.c_str()));
    Surface uprightPicture(IMG_Load(upright.c_str()));
    // Both pictures are in memory by now, so the files go before the checks below can leave the
    // test.
    unlink(wide.c_str());
    unlink(upright.c_str());
    rmdir(dir);
    ASSERT_NE(widePicture.s, nullptr);
    ASSERT_NE(uprightPicture.s, nullptr);
    EXPECT_EQ(widePicture.s->w, kWidth * 3);
    EXPECT_EQ(widePicture.s->h, kHeight * 3);
    EXPECT_EQ(uprightPicture.s->w, kHeight * 2);
    EXPECT_EQ(uprightPicture.s->h, kWidth * 2);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The sample is off the block's corner: screen pixel (3, 2) is read at (11, 7) of the
            // 12 by 9 picture.
            expectPixel(widePicture.s, x * 3 + 2, y * 3 + 1, x, y);
            // Upright: the screen's right edge is the top row, read from the screen's top down.
            expectPixel(uprightPicture.s, y * 2 + 1, (kWidth - 1 - x) * 2, x, y);
        }
}

TEST(Screenshot, ScaleOutsideItsRangeIsRefused) {
    for (const char* scale : {"0", "9", "2x", "-1"}) {
        // The words are complete before their pointers are taken; adding one later could move the
        // strings and leave argv dangling.
        std::vector<std::string> words{"arcwing-replay", "--frames", "1", "--scale", scale};
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        HeadlessOptions options;
        std::string error;
        EXPECT_FALSE(parseHeadlessArgs(static_cast<int>(argv.size()), argv.data(), options, error))
            << scale;
        EXPECT_NE(error.find("--scale"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace arcwing
