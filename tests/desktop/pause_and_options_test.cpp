// The pause overlay and the options screen as the desktop runs them: a game played with
// pauses and the options screen visited replays to the same state and screen hashes in the
// headless runner, frame by frame; a binding made on the options screen is saved, keeps the
// file's other lines and works after a restart, and a refused one leaves the file alone; the
// whole options screen is used with nothing but SDL's virtual pad.
#include "desktop/pause_and_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "desktop/desktop_input.h"
#include "desktop/desktop_screen.h"
#include "desktop/gamepads.h"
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

// A folder of its own for the settings file, removed at the end.
class TempSettings {
  public:
    TempSettings() {
        char pattern[] = "/tmp/arcwing-options-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            folder_ = pattern;
        }
    }
    ~TempSettings() {
        unlink(path().c_str());
        rmdir(folder_.c_str());
    }
    std::string path() const { return folder_ + "/settings.ini"; }

  private:
    std::string folder_;
};

class GameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(getcwd(here_, sizeof here_), nullptr);
        ASSERT_EQ(chdir(ARCWING_ASSET_DIR), 0);
        game_ = std::make_unique<GameState>();
        StartupOptions startup;
        startup.presentFrames = false;
        startup.offscreenCanvas = true;
        ASSERT_EQ(startUp(*game_, startup), 0);
    }
    void TearDown() override {
        releaseMedia(game_->media);
        SDL_FreeSurface(game_->media.canvas.screen);
        Mix_CloseAudio();
        SDL_Quit();
        EXPECT_EQ(chdir(here_), 0);
    }

    char here_[4096] = {};
    std::unique_ptr<GameState> game_;
};

using PauseAndOptionsTest = GameFixture;

// The desktop's frame as its main runs it: while the options screen is open the game does
// not run, and the events the front-end makes wait for its next frame.
TEST_F(PauseAndOptionsTest, ARunWithPausesAndOptionsReplaysToTheSameHashesHeadless) {
    constexpr int kShownFrames = 700;
    TempSettings file;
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
        {260, keyEvent(SDLK_LEFT, true)},  // master volume: no game volume changes
        {270, keyEvent(SDLK_DOWN, true)},
        {275, keyEvent(SDLK_DOWN, true)},
        {276, keyEvent(SDLK_DOWN, true)},
        {277, keyEvent(SDLK_DOWN, true)},
        {278, keyEvent(SDLK_DOWN, true)},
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

    Settings settings;
    ScreenChoice choice;
    DesktopScreen screen(game_->media.canvas.screen, {});  // never opened: nothing turns it
    DesktopInput input(settings.bindings);
    PauseAndOptions overlays(game_->media.canvas.screen);
    std::string problem;
    ASSERT_TRUE(overlays.load(problem)) << problem;
    ButtonEvents events;
    std::vector<ScriptEvent> recorded;
    std::vector<std::pair<std::string, std::string>> live;  // state and screen, per game frame
    int pausedFrames = 0, optionsFrames = 0;
    bool fireByF = false;
    for (int shown = 0; shown < kShownFrames; ++shown) {
        const bool inOptions = overlays.optionsOpen();
        if (!inOptions) {
            input.beginFrame(events);
        }
        const auto [first, last] = player.equal_range(shown);
        for (auto it = first; it != last; ++it) {
            if (overlays.optionsOpen()) {
                ASSERT_TRUE(applyOptions(overlays.handle(it->second), overlays.menu().settings(),
                                         settings, choice, screen, input, events, file.path(),
                                         game_->media));
                continue;
            }
            const GameView view = viewOf(*game_);
            if (input.handle(it->second, view, events) == DesktopRequest::Options &&
                optionsMayOpen(view)) {
                input.releaseAll(events);
                overlays.openOptions({choice, settings.bindings, settings.volume}, 1);
            }
        }
        if (!inOptions) {
            const int frame = static_cast<int>(live.size());
            for (const ButtonEvent& e : events) {
                recorded.push_back({frame, e.button, e.down});
                fireByF = fireByF || (shown == 400 && e.button == ButtonFire && e.down);
            }
            applyButtonEvents(events, game_->input);
            events.clear();
            runFrame(*game_);
        } else {
            overlays.frame();
        }
        // Drawn every frame, as the window shows it; the game's hashes are taken after.
        ShownOver over;
        over.playPaused = game_->mode == GameMode::Play && game_->paused != 0;
        over.title = optionsMayOpen(viewOf(*game_));
        over.volume = game_->volume;
        const SDL_Surface* shownPicture = overlays.picture(game_->media.canvas.screen, over,
                                                           input.bindings(), Presentation::Upright);
        pausedFrames += over.playPaused && shownPicture != game_->media.canvas.screen;
        optionsFrames += inOptions;
        if (!inOptions) {
            live.emplace_back(hashText(hashGameState(*game_)),
                              hashText(hashScreen(game_->media.canvas)));
        }
    }
    EXPECT_GT(pausedFrames, 20);
    EXPECT_GT(optionsFrames, 50);
    EXPECT_FALSE(overlays.optionsOpen());
    EXPECT_TRUE(fireByF) << "the key bound on the options screen fires";
    EXPECT_EQ(game_->volume, kStartVolume - 10) << "the master volume is not the game's";

    char path[] = "/tmp/arcwing-options-run-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(path) << formatInputScript(recorded);
    const CommandOutcome replay =
        runCommand(std::string(ARCWING_REPLAY) + " --assets " ARCWING_ASSET_DIR " --input " + path +
                   " --frames " + std::to_string(live.size()) + " --dump all --hashes-only");
    unlink(path);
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

// The player's own settings file: comments, an unknown line, and a binding of their own.
constexpr const char* kPlayersFile =
    "# my settings\n"
    "[display]\n"
    "scale = 2\n"
    "[keys]\n"
    "; bomb on the left hand\n"
    "bomb = x, q\n"
    "warp = w\n";

// Drives an options screen opened over these settings with events, applying each step as the
// desktop does (the window is never opened: nothing here turns it).
struct OptionsDriver {
    // picture: the game's, for a window the options may open and reshape (SDL's dummy
    // video); none where they do not.
    explicit OptionsDriver(const std::string& file, SDL_Surface* picture = nullptr)
        : path(file), screen(picture, {}), overlays(picture) {
        std::vector<std::string> warnings;
        settings = loadSettings(file, warnings);
        choice = settings.screen;
        input.setBindings(settings.bindings, events);
        overlays.openOptions(settings, 3);
    }
    OptionsOutcome send(const SDL_Event& event) {
        const OptionsOutcome outcome = overlays.handle(event);
        EXPECT_TRUE(applyOptions(outcome, overlays.menu().settings(), settings, choice, screen,
                                 input, events, path, Media{}));
        return outcome;
    }
    void keys(std::initializer_list<SDL_Keycode> list) {
        for (const SDL_Keycode k : list) send(keyEvent(k, true));
    }

    std::string path;
    Settings settings;
    ScreenChoice choice;
    DesktopScreen screen;
    DesktopInput input;
    ButtonEvents events;
    PauseAndOptions overlays;
};

TEST(OptionsScreen, ABindingIsSavedKeepsThePlayersLinesAndWorksAfterARestart) {
    TempSettings file;
    ASSERT_TRUE(writeFile(file.path(), kPlayersFile));
    {
        OptionsDriver options(file.path());
        options.keys({SDLK_UP, SDLK_UP, SDLK_RETURN});  // from Volume up to Back, round to Controls
        ASSERT_EQ(options.overlays.menu().page(), OptionsPage::Controls);
        for (int i = 0; i < static_cast<int>(Action::Fire2); ++i) options.keys({SDLK_DOWN});
        options.keys({SDLK_RETURN, SDLK_g});  // G: the second fire button
        EXPECT_EQ(options.overlays.menu().message(), "G NOW FIRE 2");
        EXPECT_EQ(options.settings.bindings.forKey(SDLK_g), Action::Fire2);
    }
    const std::string text = readAll(file.path());
    for (const char* kept : {"# my settings\n", "scale = 2\n", "; bomb on the left hand\n",
                             "bomb = x, q\n", "warp = w\n", "fire-2 = A, G\n"}) {
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " in\n" << text;
    }
    // The next start reads it and G presses the second fire button in play.
    std::vector<std::string> warnings;
    const Settings restarted = loadSettings(file.path(), warnings);
    DesktopInput input(restarted.bindings);
    ButtonEvents events;
    GameView play;
    play.mode = GameMode::Play;
    input.handle(keyEvent(SDLK_g, true), play, events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.begin()->button, ButtonFireAlt);
}

TEST(OptionsScreen, ARefusedBindingSaysWhyAndLeavesTheFileAlone) {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempSettings file;
        ASSERT_TRUE(writeFile(file.path(), kPlayersFile));
        OptionsDriver options(file.path());
        options.keys({SDLK_UP, SDLK_UP, SDLK_RETURN, SDLK_RETURN});  // the first action: up
        ASSERT_EQ(options.overlays.menu().page(), OptionsPage::Binding);
        const OptionsOutcome outcome = options.send(c.press);
        EXPECT_EQ(options.overlays.menu().message(), c.message);
        EXPECT_TRUE(outcome.save.empty());
        EXPECT_EQ(readAll(file.path()), kPlayersFile);
        EXPECT_EQ(options.settings.bindings.forKey(SDLK_q), Action::Bomb);
    }
}

// Every row of the options screen, reached and used with SDL's virtual pad alone: its events
// come from SDL's own queue, as a real pad's do.
TEST(OptionsScreen, EveryRowIsUsableWithAPadAlone) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The dummy window never has the keyboard's focus, and SDL drops a pad's events while no
    // window of the program has it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0);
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
    SDL_Event plugged;
    while (SDL_PollEvent(&plugged)) gamepads.handle(plugged);
    ASSERT_EQ(gamepads.openCount(), 1);
    SDL_Joystick* pad = SDL_JoystickFromInstanceID(id);  // opened by the game's pads
    ASSERT_NE(pad, nullptr);

    TempSettings file;
    ASSERT_TRUE(writeFile(file.path(), kPlayersFile));
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, kScreenWidth, kScreenHeight, 16,
                                                0xF800, 0x07E0, 0x001F, 0);
    auto options = std::make_unique<OptionsDriver>(file.path(), picture);
    ASSERT_TRUE(options->screen.open(options->choice));
    // One press: down, the events SDL makes of it, up, and theirs.
    const auto press = [&](SDL_GameControllerButton button) {
        for (const Uint8 state : {Uint8{1}, Uint8{0}}) {
            SDL_JoystickSetVirtualButton(pad, button, state);
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
                gamepads.handle(event);
                options->send(event);
            }
        }
    };
    const OptionsMenu& menu = options->overlays.menu();
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);  // volume 90
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);  // presentation
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);  // scale 2 to 3
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_A);  // fullscreen
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_A);  // vsync
    EXPECT_EQ(options->settings.volume, 90);
    EXPECT_EQ(options->choice.presentation, Presentation::UprightOther);
    EXPECT_EQ(options->choice.scale, 3);
    EXPECT_TRUE(options->choice.fullscreen);
    EXPECT_FALSE(options->choice.vsync);
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_A);  // controls
    ASSERT_EQ(menu.page(), OptionsPage::Controls);
    for (int i = 0; i < static_cast<int>(Action::Coin); ++i) press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_X);  // coin cleared
    EXPECT_EQ(options->settings.bindings.forPad(SDL_CONTROLLER_BUTTON_BACK), Action::None);
    press(SDL_CONTROLLER_BUTTON_A);
    press(SDL_CONTROLLER_BUTTON_LEFTSTICK);  // bound to coin
    EXPECT_EQ(options->settings.bindings.forPad(SDL_CONTROLLER_BUTTON_LEFTSTICK), Action::Coin);
    press(SDL_CONTROLLER_BUTTON_DPAD_UP);  // up from the first action: round to Back
    for (int i = 0; i <= static_cast<int>(Action::Coin); ++i) press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    ASSERT_EQ(menu.row(), kControlsRestoreRow);
    press(SDL_CONTROLLER_BUTTON_A);  // restore defaults
    EXPECT_EQ(options->settings.bindings.forPad(SDL_CONTROLLER_BUTTON_BACK), Action::Coin);
    EXPECT_EQ(options->settings.bindings.forKey(SDLK_q), Action::None);
    press(SDL_CONTROLLER_BUTTON_B);          // the main page
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // back
    ASSERT_EQ(menu.row(), static_cast<int>(OptionsRow::Back));
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(menu.isOpen());

    std::vector<std::string> warnings;
    const Settings saved = loadSettings(file.path(), warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("unknown action \"warp\""), std::string::npos) << "kept";
    EXPECT_EQ(saved.volume, 90);
    EXPECT_EQ(saved.screen.presentation, Presentation::UprightOther);
    EXPECT_EQ(saved.screen.scale, 3);
    EXPECT_TRUE(saved.screen.fullscreen);
    EXPECT_FALSE(saved.screen.vsync);
    EXPECT_EQ(saved.bindings.forPad(SDL_CONTROLLER_BUTTON_BACK), Action::Coin);
    EXPECT_EQ(saved.bindings.forKey(SDLK_q), Action::None);
    options.reset();
    SDL_FreeSurface(picture);
    SDL_JoystickDetachVirtual(index);
    SDL_Quit();
}

}  // namespace
}  // namespace arcwing
