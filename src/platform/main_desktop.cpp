// Arcwing on a desktop: a window at three times the console's resolution, keyboard and
// gamepad mapped onto the console's buttons, 60 frames per second.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/desktop_input.h"
#include "platform/frame_pacer.h"
#include "shell/assets.h"
#include "shell/game_loop.h"
#include "shell/game_state.h"
#include "shell/startup.h"

namespace {

// sdl12-compat settings a player may override from the environment: a crisp 3x window,
// gamepads in the standard layout, and frames paced by the game rather than the display.
void setDesktopDefaults() {
    setenv("SDL12COMPAT_WINDOW_SCALING", "3", 0);
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
    setenv("SDL12COMPAT_USE_GAME_CONTROLLERS", "1", 0);
    setenv("SDL12COMPAT_SYNC_TO_VBLANK", "0", 0);
}

void printUsage(FILE* to) {
    std::fprintf(to,
                 "usage: arcwing [--help]\n"
                 "Starts Arcwing. The game reads its pictures and sounds from the working\n"
                 "directory (the generated asset folder). Keys: arrows move, Z/Space fire,\n"
                 "X bomb, 5/C coin, Enter/1/P start and pause, Escape quits from the title.\n");
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage(stdout);
            return 0;
        }
        std::fprintf(stderr, "arcwing: unknown option \"%s\"\n", argv[i]);
        printUsage(stderr);
        return 2;
    }

    if (!arcwing::reportUnreadableAssets("arcwing")) {
        return 1;
    }
    setDesktopDefaults();

    auto game = std::make_unique<arcwing::GameState>();
    if (const int status = arcwing::startUp(*game, arcwing::StartupOptions{}); status != 0) {
        return status;
    }

    arcwing::DesktopInput input;
    arcwing::FramePacer pacer;
    bool windowClosed = false;
    while (!windowClosed) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (input.handle(event, game->input)) {
                case arcwing::DesktopRequest::ToggleFullscreen:
                    SDL_WM_ToggleFullScreen(game->media.canvas.screen);
                    break;
                case arcwing::DesktopRequest::CloseWindow:
                    // The window's close button ends the game from any screen.
                    windowClosed = true;
                    break;
                case arcwing::DesktopRequest::None:
                    break;
            }
        }
        arcwing::runFrame(*game);
        if (game->quitRequested) {
            break;
        }
        pacer.wait();
    }

    arcwing::releaseMedia(game->media);
    Mix_CloseAudio();
    SDL_Quit();
    return 0;
}
