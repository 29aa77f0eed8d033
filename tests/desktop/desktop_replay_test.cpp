// A game played through the desktop front-end (turned directions, Escape, a lost focus, the
// picture turned mid-game, a pad pulled out) is nothing but button events: recorded, it replays to
// the same state in the headless runner.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "golden/replay_files.h"
#include "desktop/desktop_input.h"
#include "desktop/gamepads.h"
#include "record/input_script.h"
#include "shell/assets.h"
#include "shell/game_loop.h"
#include "shell/game_state.h"
#include "shell/startup.h"
#include "shell/state_hash.h"
#include "support/run_command.h"

namespace arcwing {
namespace {

// Zeroing the event leaves the modifiers and the repeat flag at 0, so each down counts as a fresh
// press and Return is a plain Return, not the Alt+Return that toggles fullscreen.
SDL_Event keyEvent(SDL_Keycode sym, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event focusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

// Enters the asset folder for as long as the object lives. The working directory belongs to the
// whole process, so the destructor goes back, also when a failed ASSERT leaves the test early. A
// constructor cannot use ASSERT, so the caller must check ok().
class InAssetFolder {
  public:
    InAssetFolder() {
        char here[4096];
        // If getcwd fails, saved_ stays empty and the destructor leaves the directory as it is.
        if (getcwd(here, sizeof here) != nullptr)
            saved_ = here;
        ok_ = chdir(ARCWING_ASSET_DIR) == 0;
    }
    ~InAssetFolder() {
        if (!saved_.empty() && chdir(saved_.c_str()) != 0) {
            // The test has finished with the folder either way.
        }
    }
    bool ok() const { return ok_; }

  private:
    std::string saved_;
    bool ok_ = false;
};

// The recorded button events, played by the headless runner, end in the same state.
void expectSameStateInTheRunner(const std::vector<ScriptEvent>& recorded, int frames,
                                const char* hash) {
    // An array, not a pointer to a literal: mkstemp writes the unique name over the X's. It also
    // creates the file, so the descriptor can be closed at once and the file reopened by name.
    char path[] = "/tmp/arcwing-desktop-replay-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // The stream is a temporary, destroyed at the end of this statement; that flushes and closes
    // the script before the runner reads it.
    std::ofstream(path) << formatInputScript(recorded);
    // Frames count from 0, so a game of 420 frames dumps frame 419, the one after which the caller
    // took its hash.
    const CommandOutcome replay =
        runCommand(std::string(ARCWING_REPLAY) + " --assets " ARCWING_ASSET_DIR " --input " + path +
                   " --frames " + std::to_string(frames) + " --dump " + std::to_string(frames - 1) +
                   " --hashes-only --logic-only");
    // Removed before the checks, since a failing ASSERT returns from here and would leave the file
    // behind.
    unlink(path);
    ASSERT_EQ(replay.status, 0) << replay.output;
    const std::vector<std::string> hashes = golden::stateHashes(replay.output);
    ASSERT_EQ(hashes.size(), 1u) << replay.output;
    EXPECT_EQ(hashes[0], hash);
}

TEST(DesktopReplay, APlayedGameReplaysIdenticallyHeadless) {
    constexpr int kFrames = 420;
    // What the player does, frame by frame, in the upright picture.
    std::multimap<int, SDL_Event> player{
        {5, keyEvent(SDLK_5, true)},
        {7, keyEvent(SDLK_5, false)},
        {10, keyEvent(SDLK_RETURN, true)},
        {11, keyEvent(SDLK_RETURN, false)},
        {40, keyEvent(SDLK_UP, true)},
        {40, keyEvent(SDLK_z, true)},
        {100, focusLost()},  // pauses, lets go of Up and Z
        {110, keyEvent(SDLK_UP, false)},
        {110, keyEvent(SDLK_z, false)},
        {130, keyEvent(SDLK_ESCAPE, true)},
        {132, keyEvent(SDLK_ESCAPE, false)},  // resume
        {140, keyEvent(SDLK_x, true)},
        {142, keyEvent(SDLK_x, false)},
        {150, keyEvent(SDLK_LEFT, true)},
        {150, keyEvent(SDLK_SPACE, true)},
        {170, keyEvent(SDLK_F10, true)},
        {171, keyEvent(SDLK_F10, false)},  // turned while held
        {200, keyEvent(SDLK_LEFT, false)},
        {205, keyEvent(SDLK_DOWN, true)},
        {260, keyEvent(SDLK_ESCAPE, true)},
        {261, keyEvent(SDLK_ESCAPE, false)},  // pause
        {262, keyEvent(SDLK_MINUS, true)},
        {263, keyEvent(SDLK_MINUS, false)},
        {300, keyEvent(SDLK_ESCAPE, true)},
        {301, keyEvent(SDLK_ESCAPE, false)},  // resume
        {380, keyEvent(SDLK_DOWN, false)},
        {390, keyEvent(SDLK_SPACE, false)},
    };

    InAssetFolder folder;
    ASSERT_TRUE(folder.ok());
    auto game = std::make_unique<GameState>();
    StartupOptions startup;
    startup.presentFrames = false;
    startup.offscreenCanvas = true;
    ASSERT_EQ(startUp(*game, startup), 0);

    DesktopInput desktop;
    ButtonEvents events;
    std::vector<ScriptEvent> recorded;
    bool pausedByFocus = false, resumedByEscape = false;
    for (int frame = 0; frame < kFrames; ++frame) {
        events.clear();
        desktop.beginFrame(events);
        // Entries with the same frame come out in the order they were listed: on frame 40, Up and
        // then Z.
        const auto [first, last] = player.equal_range(frame);
        for (auto it = first; it != last; ++it) {
            // The view is that of the last finished frame: the buttons reach the game only after
            // this loop, so two events on one frame are judged by the same screen.
            if (desktop.handle(it->second, viewOf(*game), events) ==
                DesktopRequest::NextPresentation) {
                // Turning the picture lets go of held directions, as on frame 170 with Left down.
                // Those releases go into the same list, so the runner gets them without knowing
                // about presentations.
                desktop.setPresentation(nextPresentation(desktop.presentation()), events);
            }
        }
        // Recorded from the very list applied below, under the frame that consumes it. This
        // includes the releases beginFrame adds, such as the one on frame 101 that ends the focus
        // loss's start press.
        for (const ButtonEvent& e : events) recorded.push_back({frame, e.button, e.down});
        applyButtonEvents(events, game->input);
        runFrame(*game);
        // Read after runFrame: the pause must take hold on the same frame as the event that caused
        // it.
        if (frame == 100)
            pausedByFocus = game->paused != 0;
        if (frame == 130)
            resumedByEscape = game->paused == 0;
    }
    EXPECT_TRUE(pausedByFocus);
    EXPECT_TRUE(resumedByEscape);
    EXPECT_EQ(game->mode, GameMode::Play);
    EXPECT_EQ(game->volume, kStartVolume - 10);  // the minus key, not Escape, turned it down
    // Sixteen hex digits and the terminator. Zero padding keeps the length fixed, so the hash can
    // be compared as text.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016" PRIx64, hashGameState(*game));
    releaseMedia(game->media);
    SDL_FreeSurface(game->media.canvas.screen);
    Mix_CloseAudio();
    SDL_Quit();

    expectSameStateInTheRunner(recorded, kFrames, hash);
}

// The same with a gamepad, through SDL's own events: SDL's virtual pad plugged in on the title,
// played, pulled out mid-game while held (the game pauses and nothing stays held), plugged in
// again and resumed with its start; twice, the second time on the stick.
TEST(DesktopReplay, AGameWithAPadPulledOutReplaysIdenticallyHeadless) {
    constexpr int kFrames = 400;
    InAssetFolder folder;
    ASSERT_TRUE(folder.ok());
    auto game = std::make_unique<GameState>();
    StartupOptions startup;
    startup.presentFrames = false;
    startup.offscreenCanvas = true;
    ASSERT_EQ(startUp(*game, startup), 0);
    Gamepads gamepads;
    ASSERT_TRUE(gamepads.start("").empty());

    // SDL refuses a description whose version is not set. As a game controller with the full set
    // of axes and buttons, the pad has them in SDL's controller order, so the lambdas below can
    // use controller constants as raw joystick indices.
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Arcwing test pad";
    // Captured by reference, so the lambdas act on the pad plugged in last; each attachment gets a
    // new instance id.
    SDL_JoystickID pad = -1;
    const auto plugIn = [&] {
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        // This ASSERT returns from the lambda only; the test itself runs on, with pad unchanged.
        ASSERT_GE(index, 0) << SDL_GetError();
        pad = SDL_JoystickGetDeviceInstanceID(index);
    };
    const auto pullOut = [&] {
        // Detaching takes a device index, which shifts as pads come and go, so the index is looked
        // up from the instance id. With no match nothing happens.
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == pad) {
                SDL_JoystickDetachVirtual(i);
            }
        }
    };
    // SDL_JoystickFromInstanceID finds only opened joysticks, so a pad plugged in on frame 2 must
    // have had its arrival event handled by gamepads before its first button on frame 5.
    const auto button = [&](SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(pad), b, down ? 1 : 0);
    };
    // The value stays until changed: -30000, well past the dead zone, holds left from frame 140
    // until the pad is pulled out on 220.
    const auto stickX = [&](int value) {
        SDL_JoystickSetVirtualAxis(SDL_JoystickFromInstanceID(pad), SDL_CONTROLLER_AXIS_LEFTX,
                                   static_cast<Sint16>(value));
    };
    // What the player does before each frame.
    const std::map<int, std::function<void()>> player{
        {2, plugIn},
        {5, [&] { button(SDL_CONTROLLER_BUTTON_BACK, true); }},  // a coin
        {7, [&] { button(SDL_CONTROLLER_BUTTON_BACK, false); }},
        {10, [&] { button(SDL_CONTROLLER_BUTTON_START, true); }},
        {11, [&] { button(SDL_CONTROLLER_BUTTON_START, false); }},
        {40,
         [&] {
             // Both presses share one action because a std::map keeps one entry per frame; a
             // second entry for 40 would be dropped.
             button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
             button(SDL_CONTROLLER_BUTTON_A, true);
         }},
        {100, pullOut},  // pauses, lets go of up and fire
        {120, plugIn},
        {125, [&] { button(SDL_CONTROLLER_BUTTON_START, true); }},  // resume
        {126, [&] { button(SDL_CONTROLLER_BUTTON_START, false); }},
        {140, [&] { stickX(-30000); }},
        {150, [&] { button(SDL_CONTROLLER_BUTTON_B, true); }},
        {152, [&] { button(SDL_CONTROLLER_BUTTON_B, false); }},
        {170, [&] { button(SDL_CONTROLLER_BUTTON_X, true); }},
        {220, pullOut},  // on the stick, with X held
        {240, plugIn},
        {250, [&] { button(SDL_CONTROLLER_BUTTON_START, true); }},
        {251, [&] { button(SDL_CONTROLLER_BUTTON_START, false); }},
        {260, [&] { button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true); }},
        {330, [&] { button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false); }},
    };

    DesktopInput desktop;
    ButtonEvents events;
    std::vector<ScriptEvent> recorded;
    std::vector<int> pausedOn, resumedOn;
    for (int frame = 0; frame < kFrames; ++frame) {
        // Must run before the polling: setting a virtual button only stores its state, and SDL
        // turns it into an event when SDL_PollEvent next updates the joysticks.
        if (const auto action = player.find(frame); action != player.end()) {
            action->second();
        }
        events.clear();
        desktop.beginFrame(events);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            gamepads.handle(event);
            desktop.handle(event, viewOf(*game), events);
        }
        for (const ButtonEvent& e : events) recorded.push_back({frame, e.button, e.down});
        // Taken before the frame runs, so that only a change is noted: on frame 100 it is false
        // and paused is set afterwards, which puts 100 in pausedOn.
        const bool wasPaused = game->paused != 0;
        applyButtonEvents(events, game->input);
        runFrame(*game);
        if (game->paused != 0 && !wasPaused) {
            pausedOn.push_back(frame);
            // Nothing the pad held stays held while paused.
            EXPECT_EQ(game->input.moveUp + game->input.moveLeft + game->input.held[ButtonFire] +
                          game->input.held[ButtonFireAlt],
                      0)
                << "frame " << frame;
        }
        if (game->paused == 0 && wasPaused)
            resumedOn.push_back(frame);
    }
    // Whole lists are compared, so a pause or resume on any other frame fails too, such as one set
    // off by the start press on frame 10.
    EXPECT_EQ(pausedOn, (std::vector<int>{100, 220}));
    EXPECT_EQ(resumedOn, (std::vector<int>{125, 250}));
    EXPECT_EQ(game->mode, GameMode::Play);
    EXPECT_EQ(game->paused, 0);
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016" PRIx64, hashGameState(*game));
    // The pad is detached while SDL still runs, as the lookup needs its joystick list. The hash
    // and the recording are already complete, so this adds nothing to either.
    pullOut();
    releaseMedia(game->media);
    SDL_FreeSurface(game->media.canvas.screen);
    Mix_CloseAudio();
    SDL_Quit();
    expectSameStateInTheRunner(recorded, kFrames, hash);
}

}  // namespace
}  // namespace arcwing
