// The pause overlay and the options screen as the desktop runs them, through SDL's own event
// queue and an arcade session: a game played with pauses and the options screen visited
// replays to the same state and screen hashes in the headless runner, frame by frame; a
// binding made on the options screen is saved, keeps the file's other lines and works after a
// restart, and a refused one leaves the file alone; the whole options screen is used with
// nothing but SDL's virtual pad.
#include "desktop/pause_and_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "arcade/temp_folder.h"
#include "desktop/desktop_input.h"
#include "desktop/gamepads.h"
#include "desktop/session_events.h"
#include "golden/replay_files.h"
#include "os/os.h"
#include "record/input_script.h"
#include "shell/assets.h"
#include "shell/game_loop.h"
#include "shell/game_state.h"
#include "shell/startup.h"
#include "shell/state_hash.h"
#include "support/run_command.h"

namespace arcwing {
namespace {

SDL_Event keyEvent(SDL_Keycode sym, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event padEvent(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

std::string hashText(std::uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::string error;
    return replaceFile(path, text, error);
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using testing::TempFolder;

// The window as a session's front-end, without a window: the choices it was asked to show.
class NoWindow : public SessionFrontEnd {
  public:
    explicit NoWindow(DesktopInput& input) : input_(input) {}
    bool showAs(const ScreenChoice& choice) override {
        shown.push_back(choice);
        return true;
    }
    void turnDirections(Presentation presentation, ButtonEvents& events) override {
        input_.setPresentation(presentation, events);
    }
    std::vector<ScreenChoice> shown;

  private:
    DesktopInput& input_;
};

// The player's own settings file: comments, an unknown line, and a binding of their own.
constexpr const char* kPlayersFile =
    "# my settings\n"
    "[display]\n"
    "scale = 2\n"
    "[keys]\n"
    "; bomb on the left hand\n"
    "bomb = x, q\n"
    "warp = w\n";

// A started game in the asset folder, the player's folders in a temporary one, the settings
// file as the player left it, and a session on the title with the pause and options screens.
class PauseAndOptionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(getcwd(here_, sizeof here_), nullptr);
        ASSERT_EQ(chdir(ARCWING_ASSET_DIR), 0);
        setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        game_ = std::make_unique<GameState>();
        StartupOptions startup;
        startup.presentFrames = false;
        startup.offscreenCanvas = true;
        ASSERT_EQ(startUp(*game_, startup), 0);
        ASSERT_TRUE(writeFile(settingsPath(), kPlayersFile));
        CommandLine line;
        line.settingsPath = settingsPath();
        start_ = loadStartingSettings(line);
        input_ = std::make_unique<DesktopInput>(start_.settings.bindings);
        window_ = std::make_unique<NoWindow>(*input_);
        session_ = std::make_unique<ArcadeSession>(*game_, *window_, start_);
        ASSERT_TRUE(session_->show());
        session_->begin(WatchChoice{}, line, 0, "test");
        options_ =
            std::make_unique<PauseAndOptions>(game_->media.canvas.screen, start_, game_->media);
        std::string problem;
        ASSERT_TRUE(options_->load(problem)) << problem;
        options_->setLargestScale(3);
        // SDL's first look at its devices drops what was queued before it: done now.
        readEvents(*session_, *input_, *options_);
    }
    void TearDown() override {
        options_.reset();
        session_->quit();
        session_.reset();
        releaseMedia(game_->media);
        SDL_FreeSurface(game_->media.canvas.screen);
        Mix_CloseAudio();
        SDL_Quit();
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(chdir(here_), 0);
    }
    std::string settingsPath() const { return folder_ / "settings.ini"; }
    // Events through SDL's queue and the front-end's reading of it, as a frame reads them.
    void send(std::initializer_list<SDL_Event> events) {
        for (SDL_Event e : events) SDL_PushEvent(&e);
        readEvents(*session_, *input_, *options_);
    }
    void keys(std::initializer_list<SDL_Keycode> list) {
        for (const SDL_Keycode k : list) send({keyEvent(k, true), keyEvent(k, false)});
    }
    void openOptions() {
        for (int i = 0; i < 5; ++i) options_->frame(*session_);  // on the title
        send({keyEvent(SDLK_o, true)});
        ASSERT_TRUE(options_->optionsOpen());
    }
    const OptionsMenu& menu() const { return options_->menu(); }

    char here_[4096] = {};
    TempFolder folder_;
    std::unique_ptr<GameState> game_;
    StartingSettings start_;
    std::unique_ptr<DesktopInput> input_;
    std::unique_ptr<NoWindow> window_;
    std::unique_ptr<ArcadeSession> session_;
    std::unique_ptr<PauseAndOptions> options_;
};

TEST_F(PauseAndOptionsTest, ARunWithPausesAndOptionsReplaysToTheSameHashesHeadless) {
    constexpr int kShownFrames = 700;
    std::multimap<int, SDL_Event> player{
        {5, keyEvent(SDLK_5, true)},
        {7, keyEvent(SDLK_5, false)},
        {10, keyEvent(SDLK_RETURN, true)},
        {11, keyEvent(SDLK_RETURN, false)},
        {40, keyEvent(SDLK_UP, true)},
        {40, keyEvent(SDLK_z, true)},
        {100, keyEvent(SDLK_ESCAPE, true)},
        {101, keyEvent(SDLK_ESCAPE, false)},  // pause
        {110, keyEvent(SDLK_MINUS, true)},
        {111, keyEvent(SDLK_MINUS, false)},
        {115, keyEvent(SDLK_UP, false)},
        {115, keyEvent(SDLK_z, false)},
        {130, keyEvent(SDLK_ESCAPE, true)},
        {131, keyEvent(SDLK_ESCAPE, false)},  // resume
        {200, keyEvent(SDLK_BACKSPACE, true)},
        {202, keyEvent(SDLK_BACKSPACE, false)},
        // On the title: the options screen, with start held as it opens.
        {250, keyEvent(SDLK_RETURN, true)},
        {250, keyEvent(SDLK_o, true)},
        {252, keyEvent(SDLK_o, false)},
        {254, keyEvent(SDLK_RETURN, false)},
        {260, keyEvent(SDLK_LEFT, true)},  // the master volume, not the game's
        {265, keyEvent(SDLK_DOWN, true)},
        {266, keyEvent(SDLK_RIGHT, true)},  // turned
        {267, keyEvent(SDLK_LEFT, true)},   // and back
        {270, keyEvent(SDLK_DOWN, true)},
        {275, keyEvent(SDLK_DOWN, true)},
        {276, keyEvent(SDLK_DOWN, true)},
        {277, keyEvent(SDLK_DOWN, true)},
        {280, keyEvent(SDLK_RETURN, true)},  // controls
        {285, keyEvent(SDLK_DOWN, true)},
        {286, keyEvent(SDLK_DOWN, true)},
        {287, keyEvent(SDLK_DOWN, true)},
        {288, keyEvent(SDLK_DOWN, true)},
        {289, keyEvent(SDLK_DOWN, true)},
        {290, keyEvent(SDLK_DOWN, true)},
        {291, keyEvent(SDLK_DOWN, true)},
        {292, keyEvent(SDLK_DOWN, true)},  // fire
        {295, keyEvent(SDLK_RETURN, true)},
        {300, keyEvent(SDLK_f, true)},  // F fires too
        {302, keyEvent(SDLK_f, false)},
        {310, keyEvent(SDLK_ESCAPE, true)},
        {315, keyEvent(SDLK_ESCAPE, true)},  // back to the title
        {316, keyEvent(SDLK_ESCAPE, false)},
        {340, keyEvent(SDLK_5, true)},
        {341, keyEvent(SDLK_5, false)},
        {350, keyEvent(SDLK_RETURN, true)},
        {351, keyEvent(SDLK_RETURN, false)},
        {400, keyEvent(SDLK_f, true)},
        {450, keyEvent(SDLK_ESCAPE, true)},
        {451, keyEvent(SDLK_ESCAPE, false)},
        {470, keyEvent(SDLK_ESCAPE, true)},
        {471, keyEvent(SDLK_ESCAPE, false)},
        {600, keyEvent(SDLK_f, false)},
    };

    std::vector<ScriptEvent> recorded;
    std::vector<std::pair<std::string, std::string>> live;  // state and screen, per game frame
    int pausedFrames = 0, optionsFrames = 0;
    bool fireByF = false;
    for (int shown = 0; shown < kShownFrames; ++shown) {
        input_->beginFrame(session_->events());
        const auto [first, last] = player.equal_range(shown);
        for (auto it = first; it != last; ++it) send({it->second});
        const bool inOptions = options_->optionsOpen();
        const int frame = static_cast<int>(session_->frames());
        if (!inOptions) {
            for (const ButtonEvent& e : session_->events()) {
                recorded.push_back({frame, e.button, e.down});
                fireByF = fireByF || (shown == 400 && e.button == ButtonFire && e.down);
            }
        }
        // The picture as the window shows it; the game's hashes are taken after it is drawn.
        const SDL_Surface* picture = options_->frame(*session_);
        ASSERT_EQ(session_->frames(), inOptions ? frame : frame + 1);
        pausedFrames += shownOver(*session_).playPaused && picture != game_->media.canvas.screen;
        optionsFrames += inOptions;
        if (!inOptions) {
            live.emplace_back(hashText(hashGameState(*game_)),
                              hashText(hashScreen(game_->media.canvas)));
        }
    }
    EXPECT_GT(pausedFrames, 20);
    EXPECT_GT(optionsFrames, 50);
    EXPECT_FALSE(options_->optionsOpen());
    EXPECT_TRUE(fireByF) << "the key bound on the options screen fires";
    EXPECT_EQ(game_->volume, kStartVolume - 10) << "the master volume is not the game's";
    ASSERT_EQ(window_->shown.size(), 3u) << "shown, turned and turned back";
    EXPECT_EQ(window_->shown[1].presentation, Presentation::UprightOther);

    const std::string script = folder_ / "run.input";
    std::ofstream(script) << formatInputScript(recorded);
    const CommandOutcome replay = runCommand(
        std::string(ARCWING_REPLAY) + " --assets " ARCWING_ASSET_DIR " --input " + script +
        " --frames " + std::to_string(live.size()) + " --dump all --hashes-only");
    ASSERT_EQ(replay.status, 0) << replay.output;
    std::istringstream lines(replay.output);
    std::size_t frame = 0;
    for (std::string line; std::getline(lines, line) && frame < live.size();) {
        if (line.empty() || line.front() != '{') {
            continue;  // a warning, not a frame
        }
        ASSERT_EQ(golden::dumpValue(line, "state"), live[frame].first) << "frame " << frame;
        ASSERT_EQ(golden::dumpValue(line, "screen"), live[frame].second) << "frame " << frame;
        ++frame;
    }
    EXPECT_EQ(frame, live.size());
}

TEST_F(PauseAndOptionsTest, ABindingIsSavedKeepsThePlayersLinesAndWorksAfterARestart) {
    openOptions();
    keys({SDLK_UP, SDLK_UP, SDLK_RETURN});  // from Volume up to Back, round to Controls
    ASSERT_EQ(menu().page(), OptionsPage::Controls);
    for (int i = 0; i < static_cast<int>(Action::Fire2); ++i) keys({SDLK_DOWN});
    keys({SDLK_RETURN, SDLK_g});  // G: the second fire button
    EXPECT_EQ(menu().message(), "G NOW FIRE 2");
    EXPECT_EQ(input_->bindings().forKey(SDLK_g), Action::Fire2);

    const std::string text = readAll(settingsPath());
    for (const char* kept : {"# my settings\n", "scale = 2\n", "; bomb on the left hand\n",
                             "bomb = x, q\n", "warp = w\n", "fire-2 = A, G\n"}) {
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " in\n" << text;
    }
    // The next start reads it and G presses the second fire button in play.
    std::vector<std::string> warnings;
    const Settings restarted = loadSettings(settingsPath(), warnings);
    DesktopInput input(restarted.bindings);
    ButtonEvents events;
    GameView play;
    play.mode = GameMode::Play;
    input.handle(keyEvent(SDLK_g, true), play, events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.begin()->button, ButtonFireAlt);
}

TEST_F(PauseAndOptionsTest, ARefusedBindingSaysWhyAndLeavesTheFileAlone) {
    struct Case {
        const char* name;
        SDL_Event press;
        const char* message;
    };
    const Case cases[] = {
        {"a key bound elsewhere", keyEvent(SDLK_q, true),
         "Q IS ALREADY BOMB: CLEAR IT THERE FIRST"},
        {"a key the file cannot name", keyEvent(SDLK_UNKNOWN, true), "THAT KEY CANNOT BE SAVED"},
        {"a pad button bound elsewhere", padEvent(SDL_CONTROLLER_BUTTON_A, true),
         "A IS ALREADY FIRE: CLEAR IT THERE FIRST"},
        {"a pad button the file cannot name", padEvent(SDL_CONTROLLER_BUTTON_MAX, true),
         "THAT BUTTON CANNOT BE SAVED"},
    };
    openOptions();
    keys({SDLK_UP, SDLK_UP, SDLK_RETURN});  // controls, on its first action: up
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keys({SDLK_RETURN});
        ASSERT_EQ(menu().page(), OptionsPage::Binding);
        send({c.press});
        EXPECT_EQ(menu().message(), c.message);
        EXPECT_EQ(readAll(settingsPath()), kPlayersFile);
        EXPECT_EQ(input_->bindings().forKey(SDLK_q), Action::Bomb);
    }
}

// Every row of the options screen, reached and used with SDL's virtual pad alone: its events
// come from SDL's own queue, as a real pad's do.
TEST_F(PauseAndOptionsTest, EveryRowIsUsableWithAPadAlone) {
    Gamepads gamepads;
    ASSERT_TRUE(gamepads.start("").empty());
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Arcwing test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    const auto pump = [&] {
        readEvents(*session_, *input_, *options_,
                   [&](const SDL_Event& event) { gamepads.handle(event); });
    };
    for (int i = 0; i < 5; ++i) {
        options_->frame(*session_);  // on the title
        pump();
    }
    ASSERT_EQ(gamepads.openCount(), 1);
    SDL_Joystick* pad = SDL_JoystickFromInstanceID(id);  // opened by the game's pads
    ASSERT_NE(pad, nullptr);
    const auto press = [&](SDL_GameControllerButton button) {
        for (const Uint8 state : {Uint8{1}, Uint8{0}}) {
            SDL_JoystickSetVirtualButton(pad, button, state);
            pump();
        }
    };
    press(SDL_CONTROLLER_BUTTON_RIGHTSTICK);  // the options screen, from the title
    ASSERT_TRUE(options_->optionsOpen());
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);  // volume 90
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);  // presentation
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);  // scale 2 to 3
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_A);  // fullscreen
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_A);  // vsync
    const ScreenChoice& choice = session_->choice();
    EXPECT_EQ(options_->settings().volume, 90);
    EXPECT_EQ(choice.presentation, Presentation::UprightOther);
    EXPECT_EQ(choice.scale, 3);
    EXPECT_TRUE(choice.fullscreen);
    EXPECT_FALSE(choice.vsync);
    EXPECT_EQ(window_->shown.size(), 5u) << "the first show and one for each change";
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_A);  // controls
    ASSERT_EQ(menu().page(), OptionsPage::Controls);
    for (int i = 0; i < static_cast<int>(Action::Coin); ++i) press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_X);  // coin cleared
    EXPECT_EQ(input_->bindings().forPad(SDL_CONTROLLER_BUTTON_BACK), Action::None);
    press(SDL_CONTROLLER_BUTTON_A);
    press(SDL_CONTROLLER_BUTTON_LEFTSTICK);  // bound to coin
    EXPECT_EQ(input_->bindings().forPad(SDL_CONTROLLER_BUTTON_LEFTSTICK), Action::Coin);
    press(SDL_CONTROLLER_BUTTON_DPAD_UP);  // up from the first action: round to Back
    for (int i = 0; i <= static_cast<int>(Action::Coin); ++i) press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    ASSERT_EQ(menu().row(), kControlsRestoreRow);
    press(SDL_CONTROLLER_BUTTON_A);  // restore defaults
    EXPECT_EQ(input_->bindings().forPad(SDL_CONTROLLER_BUTTON_BACK), Action::Coin);
    EXPECT_EQ(input_->bindings().forKey(SDLK_q), Action::None);
    press(SDL_CONTROLLER_BUTTON_B);          // the main page
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // back
    ASSERT_EQ(menu().row(), static_cast<int>(OptionsRow::Back));
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(options_->optionsOpen());

    std::vector<std::string> warnings;
    const Settings saved = loadSettings(settingsPath(), warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("unknown action \"warp\""), std::string::npos) << "kept";
    EXPECT_EQ(saved.volume, 90);
    EXPECT_EQ(saved.screen.presentation, Presentation::UprightOther);
    EXPECT_EQ(saved.screen.scale, 3);
    EXPECT_TRUE(saved.screen.fullscreen);
    EXPECT_FALSE(saved.screen.vsync);
    EXPECT_EQ(saved.bindings.forPad(SDL_CONTROLLER_BUTTON_BACK), Action::Coin);
    EXPECT_EQ(saved.bindings.forKey(SDLK_q), Action::None);
    SDL_JoystickDetachVirtual(index);
}

}  // namespace
}  // namespace arcwing
