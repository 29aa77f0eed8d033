// Arcwing on the handheld console: its buttons are joystick 0, and quitting hands the
// machine back to the console's menu program.
#include <unistd.h>

#include <memory>

#include "shell/game_loop.h"
#include "shell/game_state.h"
#include "shell/startup.h"

namespace {

constexpr const char* kMenuDirectory = "/usr/gp2x";
constexpr const char* kMenuProgram = "/usr/gp2x/gp2xmenu";

}  // namespace

int main() {
    auto game = std::make_unique<arcwing::GameState>();
    arcwing::StartupOptions options;
    options.requireJoystick = true;
    options.convertToDisplay = false;
    if (const int status = arcwing::startUp(*game, options); status != 0) {
        return status;
    }

    do {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            arcwing::handleEvent(game->input, event);
        }
        arcwing::runFrame(*game);
    } while (!game->quitRequested);

    SDL_Quit();
    // The menu program is started whether or not its directory could be entered; if it
    // cannot be started either, the game simply ends.
    const int changed = chdir(kMenuDirectory);
    static_cast<void>(changed);
    execl(kMenuProgram, kMenuProgram, static_cast<char*>(nullptr));
    return 0;
}
