// The table and the initials entry as drawn: every row of the table has its text, the newest
// entry is gold, the glyph pictures hold every character, and the cursor sits under the
// initial being chosen. The pictures are saved for a look (tests/arcade-screens/*.png).
#include "arcade/arcade_screens.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "arcade/initials_entry.h"
#include "arcade/score_table.h"
#include "png_writer.h"
#include "shell/assets.h"
#include "shell/game_state.h"
#include "shell/startup.h"

namespace arcwing {
namespace {

// Each test gets its own started game, used for its pixel format and media, and two extra
// surfaces: the screens draw on picture_, while backdrop_ holds the bare background to compare
// against. The page is turned on its side: page row r is screen column 319 - r, and text runs
// along the screen's y. So the tests look for a line of text in a band of columns.
class ArcadeScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(getcwd(here_, sizeof here_), nullptr);
        ASSERT_EQ(chdir(ARCWING_ASSET_DIR), 0);
        // SDL reads these variables as it initialises, so they must be set before startUp. The
        // final 1 replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        live_ = std::make_unique<GameState>();
        StartupOptions options;
        options.presentFrames = false;
        options.offscreenCanvas = true;
        ASSERT_EQ(startUp(*live_, options), 0);
        std::string problem;
        ASSERT_TRUE(screens_.load(screenFormat(live_->media), problem)) << problem;
        SDL_Surface* like = live_->media.canvas.screen;
        // Both surfaces take the live screen's size and colour masks at 16 bits, so equal colours
        // have equal Uint16 values and pixels can be compared without conversion.
        for (SDL_Surface** s : {&picture_, &backdrop_}) {
            *s = SDL_CreateRGBSurface(SDL_SWSURFACE, like->w, like->h, 16, like->format->Rmask,
                                      like->format->Gmask, like->format->Bmask, 0);
        }
        Canvas canvas{backdrop_, true};
        // The assignment inside the call keeps the loaded picture's pointer for TearDown to free.
        drawWhole(
            canvas,
            loadedBackdrop_ = loadPicture("arcade/backdrop.png", false, screenFormat(live_->media)),
            0, 0);
        // mkdir makes the last level alone, so the build's tests directory must exist already. The
        // result is ignored because the folder is there after the first run.
        mkdir(folder().c_str(), 0755);
    }
    // Surfaces and media go while SDL is still up; closing the mixer and SDL comes last. The
    // working directory is put back for whatever runs next in this process.
    void TearDown() override {
        SDL_FreeSurface(picture_);
        SDL_FreeSurface(backdrop_);
        SDL_FreeSurface(loadedBackdrop_);
        releaseMedia(live_->media);
        SDL_FreeSurface(live_->media.canvas.screen);
        Mix_CloseAudio();
        SDL_Quit();
        EXPECT_EQ(chdir(here_), 0);
    }
    // SetUp has moved to the asset directory, so a relative ARCWING_BINARY_DIR would be resolved
    // from there.
    static std::string folder() {
        return std::string(ARCWING_BINARY_DIR) + "/tests/arcade-screens";
    }

    // The pitch is in bytes and may include padding, hence the halving: with a pitch of 640, (5,
    // 2) is element 2 * 320 + 5 = 645. Bounds are not checked.
    Uint16 pixel(SDL_Surface* s, int x, int y) const {
        return static_cast<const Uint16*>(s->pixels)[y * s->pitch / 2 + x];
    }
    // Pixels of the screen columns [x0, x1) that differ from the bare backdrop.
    int drawnIn(int x0, int x1) const {
        int count = 0;
        for (int y = 0; y < picture_->h; ++y)
            for (int x = x0; x < x1; ++x) count += pixel(picture_, x, y) != pixel(backdrop_, x, y);
        return count;
    }
    // Counts exact matches after mapping to the surface's 16-bit format, so a blended or shaded
    // pixel does not count.
    int colouredIn(int x0, int x1, Rgb wanted) const {
        const Uint16 mapped =
            static_cast<Uint16>(SDL_MapRGB(picture_->format, wanted.r, wanted.g, wanted.b));
        int count = 0;
        for (int y = 0; y < picture_->h; ++y)
            for (int x = x0; x < x1; ++x) count += pixel(picture_, x, y) == mapped;
        return count;
    }

    char here_[4096] = {};
    std::unique_ptr<GameState> live_;
    ArcadeScreens screens_;
    SDL_Surface* picture_ = nullptr;
    SDL_Surface* backdrop_ = nullptr;
    SDL_Surface* loadedBackdrop_ = nullptr;
};

TEST_F(ArcadeScreensTest, GlyphPicturesHoldEveryCharacter) {
    const int count = static_cast<int>(std::strlen(kArcadeGlyphs));
    struct Case {
        const char* path;
        int across, along;
    };
    // The glyphs are stacked down the strip, one for each character of kArcadeGlyphs: 40
    // characters at 7 pixels would need a height of 280. The size is checked, not the drawing.
    for (const Case& c : {Case{"arcade/glyphs.bmp", 9, 7}, Case{"arcade/glyphs-gold.bmp", 9, 7},
                          Case{"arcade/glyphs-large.bmp", 18, 14}}) {
        SDL_Surface* strip = loadPicture(c.path, true, nullptr);
        ASSERT_NE(strip, nullptr) << c.path;
        EXPECT_EQ(strip->w, c.across) << c.path;
        EXPECT_EQ(strip->h, c.along * count) << c.path;
        SDL_FreeSurface(strip);
    }
    for (char letter : std::string(kInitialLetters)) {
        EXPECT_NE(std::strchr(kArcadeGlyphs, letter), nullptr) << "no glyph for " << letter;
    }
}

TEST_F(ArcadeScreensTest, TableRowsAndTheNewestInGold) {
    ScoreTable table;
    table.insert({184230, "ACE", "2026-12-01", "", 0});
    table.insert({95110, "JET", "2026-12-03", "", 0});
    table.insert({40200, "K.O", "2026-12-10", "", 0});
    Canvas canvas{picture_, true};
    // The last argument is the row to show as newest, counted from 0; the loop below expects gold
    // in that row and in no other.
    screens_.drawTable(canvas, table, 1);
    screens_.drawInsertCoin(canvas);
    EXPECT_EQ(savePng(picture_, folder() + "/table.png"), "");
    // Row i is read at page row 62 + 20 i: screen columns 320 - 62 - 20 i - 9 onward.
    constexpr Rgb kGoldTop{255, 250, 170};
    for (int row = 0; row < ScoreTable::kEntries; ++row) {
        SCOPED_TRACE(row);
        // Row 0 covers columns 249 to 257, row 1 columns 229 to 237. Rows beyond the three
        // inserted scores must show text too.
        const int x0 = 320 - 62 - 20 * row - 9;
        EXPECT_GT(drawnIn(x0, x0 + 9), 100);
        EXPECT_EQ(colouredIn(x0, x0 + 9, kGoldTop) > 0, row == 1) << "only the newest is gold";
    }
    // Page rows 268 to 287, which are columns 32 to 51.
    EXPECT_GT(drawnIn(320 - 268 - 20, 320 - 268), 300) << "insert coin near the page's foot";
}

TEST_F(ArcadeScreensTest, EntryShowsTheLettersAndACursorUnderTheOneBeingChosen) {
    InitialsEntry entry;
    entry.begin(false);
    // Right is pressed and released to change the letter, then fire accepts it, which leaves the
    // second initial being chosen.
    entry.button(ButtonRight, true);
    entry.button(ButtonRight, false);
    entry.button(ButtonFire, true);
    Canvas canvas{picture_, true};
    screens_.drawEntry(canvas, entry, 123450, 2, 0);
    EXPECT_EQ(savePng(picture_, folder() + "/entry.png"), "");
    // The cursor bar sits below the second letter on the page: left of its screen column.
    constexpr Rgb kCursor{255, 200, 60};
    // The large letters fill page rows 120 to 137, columns 182 to 199. The cursor is looked for in
    // columns 178 and 179, page rows 141 and 140, just below them.
    const int letters = 320 - 120 - 18;
    EXPECT_GT(colouredIn(letters - 4, letters - 2, kCursor), 10);
    for (int y = 0; y < 240; ++y) {
        const Uint16 cursor = static_cast<Uint16>(SDL_MapRGB(picture_->format, 255, 200, 60));
        if (pixel(picture_, letters - 4, y) == cursor) {
            // The page is 240 wide, so the middle letter is centred on y = 120; cursor pixels may
            // lie from 93 to 146. The count above requires the bar to exist, this loop limits
            // where it may be.
            EXPECT_GE(y, 120 - 13 - 14) << "under the second letter";
            EXPECT_LT(y, 120 + 13 + 14);
        }
    }
    EXPECT_GT(drawnIn(letters, letters + 18), 200) << "three large letters";
}

}  // namespace
}  // namespace arcwing
