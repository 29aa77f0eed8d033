// A game played through the desktop front-end (turned directions, Escape, a lost focus, the
// picture turned mid-game) is nothing but button events: recorded, it replays to the same
// state in the headless runner.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "golden/replay_files.h"
#include "input_script.h"
#include "platform/desktop_input.h"
#include "shell/assets.h"
#include "shell/game_loop.h"
#include "shell/game_state.h"
#include "shell/startup.h"
#include "shell/state_hash.h"
#include "support/run_command.h"

namespace arcwing {
namespace {

// The modifier field stays zero, so Return in the script below is a plain Return and not the
// Alt+Return that toggles fullscreen.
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

// The working directory belongs to the whole process. Tying the change to an object's lifetime
// brings the old folder back even when a failed ASSERT returns from the test early.
class InAssetFolder {
  public:
    InAssetFolder() {
        char here[4096];
        // If the current folder can't be read, saved_ stays empty and the destructor leaves the
        // directory alone.
        if (getcwd(here, sizeof here) != nullptr)
            saved_ = here;
        // A constructor can't use ASSERT to stop the test, so the outcome is kept for the caller
        // to check through ok().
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

TEST(DesktopReplay, APlayedGameReplaysIdenticallyHeadless) {
    // The last scripted event falls on frame 390, and the run goes on to frame 419 so that its
    // effects have time to show in the state.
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
        // The list is reused, so it is emptied first; events left from the last frame would be
        // applied and recorded twice.
        events.clear();
        desktop.beginFrame(events);
        // A multimap keeps entries with the same key in the order they were inserted, so on frame
        // 40 Up goes down before Z.
        const auto [first, last] = player.equal_range(frame);
        for (auto it = first; it != last; ++it) {
            // The game changes only further down, in applyButtonEvents and runFrame, so each event
            // of a frame is judged against the state the previous frame left behind.
            if (desktop.handle(it->second, viewOf(*game), events) ==
                DesktopRequest::NextPresentation) {
                // The turn gets the event list too, because Left and Space are down at frame 170
                // and a held direction can stand for another console button once the picture is
                // turned.
                desktop.setPresentation(nextPresentation(desktop.presentation()), events);
            }
        }
        // Recording waits until beginFrame, the keys and any turn have added their events. What is
        // kept is console buttons, so the replay needs to know nothing about keys or
        // presentations.
        for (const ButtonEvent& e : events) recorded.push_back({frame, e.button, e.down});
        applyButtonEvents(events, game->input);
        runFrame(*game);
        // Looked at after runFrame, so the lost focus has to pause the game within the same frame.
        if (frame == 100)
            pausedByFocus = game->paused != 0;
        if (frame == 130)
            resumedByEscape = game->paused == 0;
    }
    EXPECT_TRUE(pausedByFocus);
    EXPECT_TRUE(resumedByEscape);
    EXPECT_EQ(game->mode, GameMode::Play);
    EXPECT_EQ(game->volume, kStartVolume - 10);  // the minus key, not Escape, turned it down
    // Sixteen hex digits and the terminating zero.
    char hash[17];
    // The hash is taken before the teardown below touches the state. It describes the end of frame
    // 419, the same frame the replay is told to dump.
    std::snprintf(hash, sizeof hash, "%016" PRIx64, hashGameState(*game));
    // Media and canvas go first and SDL_Quit comes last, since it shuts down the subsystems that
    // the surfaces and the mixer were using.
    releaseMedia(game->media);
    SDL_FreeSurface(game->media.canvas.screen);
    Mix_CloseAudio();
    SDL_Quit();

    char path[] = "/tmp/arcwing-desktop-replay-XXXXXX";
    // mkstemp writes the final name over the X's, which is why path is a writable array. Only the
    // name is needed, so the descriptor is closed straight away.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the replay command opens it.
    std::ofstream(path) << formatInputScript(recorded);
    const CommandOutcome replay =
        runCommand(std::string(ARCWING_REPLAY) + " --assets " ARCWING_ASSET_DIR " --input " + path +
                   " --frames " + std::to_string(kFrames) + " --dump " +
                   std::to_string(kFrames - 1) + " --hashes-only --logic-only");
    // Removed ahead of the assertions, so a failing replay leaves no file behind.
    unlink(path);
    ASSERT_EQ(replay.status, 0) << replay.output;
    const std::vector<std::string> hashes = golden::stateHashes(replay.output);
    // Exactly one frame was asked for. The ASSERT also keeps hashes[0] from being read out of an
    // empty list.
    ASSERT_EQ(hashes.size(), 1u) << replay.output;
    EXPECT_EQ(hashes[0], hash);
}

}  // namespace
}  // namespace arcwing
