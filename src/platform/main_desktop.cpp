// Arcwing on a desktop: a window at three times the console's resolution, keyboard and
// gamepad mapped onto the console's buttons, 60 frames per second.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "platform/data_dir.h"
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
                 "usage: arcwing [--data DIR] [--help]\n"
                 "Starts Arcwing. --data DIR names the folder of its pictures and sounds\n"
                 "(otherwise ARCWING_DATA_DIR, the build tree or the installed data).\n"
                 "Keys: arrows move, Z/Space fire, X bomb, 5/C coin, Enter/1/P start and\n"
                 "pause, Escape quits from the title. See arcwing(6).\n");
}

// With ARCWING_FRAME_LOG=path set, the time each frame starts (monotonic clock, nanoseconds)
// goes to that file, one line per frame, so the pacing can be measured. The file's buffer is
// set up once; writing a line allocates nothing.
class FrameLog {
  public:
    FrameLog() {
        const char* path = std::getenv("ARCWING_FRAME_LOG");
        if (path == nullptr || *path == '\0') {
            return;
        }
        file_ = std::fopen(path, "w");
        if (file_ == nullptr) {
            std::fprintf(stderr, "arcwing: cannot write the frame log %s\n", path);
            return;
        }
        std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
    }
    ~FrameLog() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    void frameStarts() {
        if (file_ == nullptr) {
            return;
        }
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(file_, "%lld\n",
                     static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
    }

  private:
    static constexpr std::size_t kBufferBytes = 1 << 16;
    std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kBufferBytes);
    FILE* file_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage(stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--data") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "arcwing: option --data needs a folder\n");
                return 2;
            }
            dataDir = argv[++i];
            continue;
        }
        std::fprintf(stderr, "arcwing: unknown option \"%s\"\n", argv[i]);
        printUsage(stderr);
        return 2;
    }

    if (!arcwing::enterDataDir(
            "arcwing", arcwing::runningProgramPlaces(dataDir, ARCWING_BUILD_DATA_RELATIVE)) ||
        !arcwing::reportUnreadableAssets("arcwing")) {
        return 1;
    }
    setDesktopDefaults();

    auto game = std::make_unique<arcwing::GameState>();
    if (const int status = arcwing::startUp(*game, arcwing::StartupOptions{}); status != 0) {
        return status;
    }

    arcwing::DesktopInput input;
    arcwing::FramePacer pacer;
    FrameLog frameLog;
    bool windowClosed = false;
    while (!windowClosed) {
        frameLog.frameStarts();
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
