// The arcade session as every front-end drives it: a request to turn or enlarge the picture
// is carried out through the front-end and remembered in the settings file (or not, where the
// front-end's rules say so), and a frame's button events reach the cabinet once.
#include "arcade/session.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "arcade/temp_folder.h"
#include "shell/assets.h"
#include "shell/game_state.h"
#include "shell/startup.h"

namespace arcwing {
namespace {

using testing::TempFolder;

// Drives an ArcadeSession through a front-end that displays nothing: it records each choice it is
// asked to show and each turn of the directions, counts the file changes, and accepts or refuses a
// picture as canShow says. The tests send requests or button events into the session, then compare
// its own state with these records, with the settings file read back from disk, and with the
// game's credits. The fixture supplies a started game and keeps the files in a temporary folder.
class FakeFrontEnd : public SessionFrontEnd {
  public:
    // The choice is recorded even when it is refused, so shown counts attempts and not successes.
    bool showAs(const ScreenChoice& choice) override {
        shown.push_back(choice);
        return canShow;
    }
    void turnDirections(Presentation presentation, ButtonEvents&) override {
        turned.push_back(presentation);
    }
    void filesChanged() override { ++filesChangedCount; }

    std::vector<ScreenChoice> shown;
    std::vector<Presentation> turned;
    int filesChangedCount = 0;
    bool canShow = true;
};

// A started game in the asset folder, the player's folders in a temporary one.
class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(getcwd(here_, sizeof here_), nullptr);
        ASSERT_EQ(chdir(ARCWING_ASSET_DIR), 0);
        // Set before startUp and before a session exists, so that paths worked out from these
        // variables lead into the temporary folder and not to the files of whoever runs the tests.
        setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        StartupOptions startup;
        startup.presentFrames = false;
        startup.offscreenCanvas = true;
        ASSERT_EQ(startUp(*game_, startup), 0);
        start_.path = folder_ / "arcwing.ini";
    }
    void TearDown() override {
        releaseMedia(game_->media);
        // The surface is freed before SDL_Quit, and the pointer cleared because game_ itself lives
        // on until the fixture is destroyed.
        SDL_FreeSurface(game_->media.canvas.screen);
        game_->media.canvas.screen = nullptr;
        Mix_CloseAudio();
        SDL_Quit();
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(chdir(here_), 0);
    }
    // What the settings file remembers of the display now.
    ScreenChoice remembered() const {
        // Reads the file afresh instead of asking the session, so a choice that changed only in
        // memory is noticed. The warnings are dropped.
        std::vector<std::string> warnings;
        return loadSettings(start_.path, warnings).screen;
    }

    char here_[4096]{};
    TempFolder folder_;
    std::unique_ptr<GameState> game_ = std::make_unique<GameState>();
    StartingSettings start_;
    FakeFrontEnd frontEnd_;
};

TEST_F(SessionTest, RequestsChangeTheChoiceAsTheFrontEndsRulesSay) {
    struct Case {
        const char* name;
        SessionRules rules;
        DesktopRequest request;
        Presentation presentation;  // the choice after the request
        bool fullscreen;
        int shows;  // showAs calls the request made
        bool running;
    };
    // With both rules false a turn is still shown and remembered, while fullscreen and close
    // requests change nothing and the session keeps running.
    const Case cases[] = {
        {"turn",
         {true, true},
         DesktopRequest::NextPresentation,
         Presentation::UprightOther,
         false,
         1,
         true},
        {"turn on a page",
         {false, false},
         DesktopRequest::NextPresentation,
         Presentation::UprightOther,
         false,
         1,
         true},
        {"fullscreen",
         {true, true},
         DesktopRequest::ToggleFullscreen,
         Presentation::Upright,
         true,
         1,
         true},
        {"fullscreen on a page",
         {false, false},
         DesktopRequest::ToggleFullscreen,
         Presentation::Upright,
         false,
         0,
         true},
        {"close",
         {true, true},
         DesktopRequest::CloseWindow,
         Presentation::Upright,
         false,
         0,
         false},
        {"close on a page",
         {false, false},
         DesktopRequest::CloseWindow,
         Presentation::Upright,
         false,
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the previous case's file, remembered() can only find what this case saved.
        unlink(start_.path.c_str());
        // The records are emptied before the session is built on the same object, which also puts
        // canShow back to true.
        frontEnd_ = FakeFrontEnd{};
        ArcadeSession session(*game_, frontEnd_, start_, c.rules);
        ASSERT_TRUE(session.show());
        // Showing the first picture may add records of its own; counting from here leaves only
        // those the request caused.
        const std::size_t before = frontEnd_.shown.size();
        session.request(c.request);
        EXPECT_EQ(session.choice().presentation, c.presentation);
        EXPECT_EQ(session.choice().fullscreen, c.fullscreen);
        EXPECT_EQ(static_cast<int>(frontEnd_.shown.size() - before), c.shows);
        if (c.shows > 0) {
            EXPECT_EQ(frontEnd_.shown.back().presentation, c.presentation);
            // Remembered for the next start, and the front-end told the file changed.
            EXPECT_EQ(remembered().presentation, c.presentation);
            EXPECT_EQ(remembered().fullscreen, c.fullscreen);
            EXPECT_GE(frontEnd_.filesChangedCount, 1);
        }
        // Checked for the refused requests too: the last turn given to the front-end must agree
        // with the choice in force. It relies on at least one turn having been recorded by now.
        EXPECT_EQ(frontEnd_.turned.back(), c.presentation);
        EXPECT_EQ(session.running(), c.running);
    }
}

// The first show succeeds, so it is the refusal during the request, and not a failed start, that
// stops the session.
TEST_F(SessionTest, APictureThatCannotBeShownEndsTheSession) {
    ArcadeSession session(*game_, frontEnd_, start_);
    ASSERT_TRUE(session.show());
    frontEnd_.canShow = false;
    session.request(DesktopRequest::NextPresentation);
    EXPECT_FALSE(session.running());
}

TEST_F(SessionTest, AFramesButtonEventsReachTheCabinetOnce) {
    ArcadeSession session(*game_, frontEnd_, start_);
    ASSERT_TRUE(session.show());
    CommandLine line;
    session.begin(WatchChoice{}, line, 1'800'000'000, "test");
    ASSERT_NE(session.cabinet(), nullptr);
    session.events().push(ButtonCoin, true);
    session.frame();
    // The frame must empty the queue. A press left in it would be delivered again by the frames
    // below and could add a second credit.
    EXPECT_EQ(session.events().size(), 0u);
    session.events().push(ButtonCoin, false);
    session.frame();
    for (int i = 0; i < 10; ++i) session.frame();
    EXPECT_EQ(game_->credits, 1);
    // One frame for the press, one for the release and ten idle ones: 1 + 1 + 10 = 12.
    EXPECT_EQ(session.frames(), 12);
    EXPECT_EQ(session.shown({640, 480}).credits, 1);
    session.quit();
}

}  // namespace
}  // namespace arcwing
