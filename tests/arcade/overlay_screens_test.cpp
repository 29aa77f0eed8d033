// The pause overlay, the options screen and the title's options line as drawn: the game's own
// picture is never touched, the text lies where the page says in both the upright and the
// wide presentation, and the volume bar follows the volume. The pictures are saved for a look
// (tests/overlay-screens/*.png, upright ones turned as the window shows them).
#include "arcade/overlay_screens.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "png_writer.h"
#include "shell/assets.h"
#include "shell/game_loop.h"
#include "shell/game_state.h"
#include "shell/startup.h"
#include "shell/state_hash.h"

namespace arcwing {
namespace {

// Draws the overlay pages over a running game and checks them by counting pixels of an exact
// colour in page coordinates. SetUp starts the game offscreen, runs some frames and makes a second
// surface, picture_, in the same format as the game's canvas. The drawing calls read the canvas
// and write picture_, so hashes of the game taken before and after show whether it was disturbed.
// The screens are loaded for picture_'s format, so that surface has to exist first.
class OverlayScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder is remembered before chdir because the working folder belongs to the whole
        // process, and TearDown must put it back for later tests.
        ASSERT_NE(getcwd(here_, sizeof here_), nullptr);
        ASSERT_EQ(chdir(ARCWING_ASSET_DIR), 0);
        game_ = std::make_unique<GameState>();
        StartupOptions options;
        options.presentFrames = false;
        options.offscreenCanvas = true;
        ASSERT_EQ(startUp(*game_, options), 0);
        // Something of the game to dim: the title after a few frames.
        for (int i = 0; i < 30; ++i) runFrame(*game_);
        // Copying the canvas's size and colour masks keeps both pictures in one pixel format. The
        // depth of 16 is what lets pixel() read two-byte values.
        SDL_Surface* like = game_->media.canvas.screen;
        picture_ = SDL_CreateRGBSurface(SDL_SWSURFACE, like->w, like->h, 16, like->format->Rmask,
                                        like->format->Gmask, like->format->Bmask, 0);
        std::string problem;
        ASSERT_TRUE(screens_.load(picture_->format, problem)) << problem;
        // The result is ignored because the folder may remain from an earlier run. If it can't be
        // made, save() reports the failed write.
        mkdir(folder().c_str(), 0755);
    }
    // The media are released while the mixer and SDL are still open, since SDL_mixer's sounds must
    // be freed before the audio is closed. The canvas surface is freed separately, after
    // releaseMedia.
    void TearDown() override {
        SDL_FreeSurface(picture_);
        releaseMedia(game_->media);
        SDL_FreeSurface(game_->media.canvas.screen);
        Mix_CloseAudio();
        SDL_Quit();
        EXPECT_EQ(chdir(here_), 0);
    }
    static std::string folder() {
        return std::string(ARCWING_BINARY_DIR) + "/tests/overlay-screens";
    }
    void save(const std::string& name, Presentation p) {
        EXPECT_EQ(
            savePng(picture_, folder() + "/" + name + ".png", 2, presentationInfo(p).portrait), "");
    }
    // The pitch counts bytes and may include padding, so the row offset is halved to count
    // two-byte pixels rather than computed from the width.
    std::uint16_t pixel(int x, int y) const {
        return static_cast<const std::uint16_t*>(picture_->pixels)[y * picture_->pitch / 2 + x];
    }
    // Pixels of a page rectangle in a colour.
    int inColour(Presentation p, int x0, int y0, int w, int h, Rgb colour) const {
        const bool turned = presentationInfo(p).portrait;
        // Mapping to 16 bits drops low colour bits, so the wanted colour goes through the same
        // format before the exact comparison.
        const auto want =
            static_cast<std::uint16_t>(SDL_MapRGB(picture_->format, colour.r, colour.g, colour.b));
        int count = 0;
        // In a portrait presentation the page lies on its side in the picture: page (x, y) is
        // pixel (w - 1 - y, x). The page's top left corner is thus the picture's top right, and
        // its top row is the rightmost column.
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                count += (turned ? pixel(picture_->w - 1 - y, x) : pixel(x, y)) == want;
        return count;
    }
    const SDL_Surface* game() const { return game_->media.canvas.screen; }
    // Covers both the state and the canvas. The factor 31 keeps two equal hashes from cancelling
    // out in the exclusive or.
    std::uint64_t gameHashes() const {
        return hashGameState(*game_) ^ (hashScreen(game_->media.canvas) * 31);
    }

    char here_[4096] = {};
    std::unique_ptr<GameState> game_;
    OverlayScreens screens_;
    // Starts null so that TearDown can free it even when SetUp stops before creating it.
    SDL_Surface* picture_ = nullptr;
};

// Must equal the colour the overlay draws full cells in, because the tests count exact matches.
constexpr Rgb kBarFull{120, 230, 120};

TEST_F(OverlayScreensTest, PauseOverlayInEveryPresentationLeavesTheGameAlone) {
    const std::uint64_t before = gameHashes();
    for (const Presentation p : {Presentation::Upright, Presentation::Wide}) {
        SCOPED_TRACE(presentationInfo(p).name);
        PauseView view;
        view.legend = pauseLegend(defaultBindings(), false);
        view.maxVolume = kMaxVolume;
        // Starts below zero so that an empty bar, with no full pixels at volume 0, still counts as
        // growth. The volumes have to be listed in rising order.
        int previousBar = -1;
        for (const int volume : {0, 60, 110}) {
            view.volume = volume;
            screens_.drawPause(picture_, game(), view, p);
            const OverlayPage page(picture_, p);
            const int bar = inColour(p, 0, 0, page.width(), page.height(), kBarFull);
            EXPECT_GT(bar, previousBar) << "the bar grows with the volume";
            previousBar = bar;
        }
        // A full cell is 5 by 9 pixels, so volume 110 gives 11 * 45 = 495.
        EXPECT_EQ(previousBar, 11 * 5 * 9) << "eleven full cells at the loudest";
        save(std::string("pause-") + presentationInfo(p).name, p);
    }
    PauseView watching;
    watching.legend = pauseLegend(defaultBindings(), true);
    watching.volume = 60;
    watching.maxVolume = kMaxVolume;
    screens_.drawPause(picture_, game(), watching, Presentation::Upright);
    save("pause-watching-upright", Presentation::Upright);
    // Compared after the last drawing, so it covers the watching overlay as well as both
    // presentations in the loop.
    EXPECT_EQ(gameHashes(), before);
}

TEST_F(OverlayScreensTest, LegendsNameTheBoundKeys) {
    EXPECT_EQ(pauseLegend(defaultBindings(), false),
              (std::vector<std::string>{"ESCAPE OR START: RESUME", "BACKSPACE: ABANDON THE GAME",
                                        "THEN ESCAPE ON THE TITLE: QUIT",
                                        "MINUS PLUS OR LB RB: VOLUME"}));
    EXPECT_EQ(pauseLegend(defaultBindings(), true).front(), "SPACE OR P: RESUME");
    EXPECT_EQ(optionsLegend(defaultBindings()), "O OR RIGHT STICK: OPTIONS");
    // With no bindings there is nothing to name, so the legend is empty instead of a label without
    // a key.
    Bindings none;
    EXPECT_EQ(optionsLegend(none), "");
}

TEST_F(OverlayScreensTest, OptionsPagesUprightAndWide) {
    const std::uint64_t before = gameHashes();
    constexpr Rgb kCursor{255, 200, 60};
    for (const Presentation p : {Presentation::Upright, Presentation::Wide}) {
        SCOPED_TRACE(presentationInfo(p).name);
        const std::string name = presentationInfo(p).name;
        Settings settings;
        settings.screen.presentation = p;
        settings.volume = 70;
        OptionsMenu menu;
        menu.open(settings, 4);
        menu.key(MenuKey::Down);
        screens_.drawOptions(picture_, game(), menu, p);
        save("options-" + name, p);
        // The cursor marks the second row: 44 + 14 pixels down the page.
        EXPECT_GT(inColour(p, 0, 58, 12, 9, kCursor), 10);
        // The first row must hold no cursor colour, which shows that the mark moved with the Down
        // press.
        EXPECT_EQ(inColour(p, 0, 44, 12, 9, kCursor), 0);
        // Seven of the ten cells of the master volume's bar are full.
        const OverlayPage page(picture_, p);
        // The strip spans the whole page width at the first row, so the bar's horizontal position
        // doesn't matter. Volume 70 gives 7 * 45 = 315 pixels.
        EXPECT_EQ(inColour(p, 0, 44, page.width(), 9, kBarFull), 7 * 5 * 9);

        // The cursor already stands on the second row, so four more steps reach the sixth, which
        // opens the controls page.
        for (int i = 0; i < 4; ++i) menu.key(MenuKey::Down);
        menu.key(MenuKey::Confirm);  // controls
        // Walks far down the list to an action other than Fire, so that the Z offered below is
        // refused as Fire's key.
        for (int i = 0; i < kActionCount - 2; ++i) menu.key(MenuKey::Down);
        screens_.drawOptions(picture_, game(), menu, p);
        save("controls-" + name, p);
        menu.key(MenuKey::Confirm);
        menu.bindKey(SDLK_z);  // refused: fire's
        screens_.drawOptions(picture_, game(), menu, p);
        save("controls-refused-" + name, p);
        EXPECT_FALSE(menu.message().empty());
    }
    EXPECT_EQ(gameHashes(), before);
}

TEST_F(OverlayScreensTest, TitleLineClearOfTheTitlesOwnPicture) {
    for (const Presentation p : {Presentation::Upright, Presentation::Wide}) {
        screens_.drawTitleLegend(picture_, game(), optionsLegend(defaultBindings()), p);
        const OverlayPage page(picture_, p);
        constexpr Rgb kPanel{10, 14, 40};
        // The line is placed from the bottom edge on the wide page but at a fixed height on the
        // upright one.
        const int y = p == Presentation::Wide ? page.height() - 20 : 262;
        // Asks for a minimum of panel pixels and not an exact area, since the letters cover part
        // of the panel and vary with the bound keys.
        EXPECT_GT(inColour(p, 0, y, page.width(), 16, kPanel), 200);
        save(std::string("title-") + presentationInfo(p).name, p);
    }
}

}  // namespace
}  // namespace arcwing
