// The desktop program's start, end and pacing.
#include "desktop/desktop_start.h"

#include <SDL_mixer.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "arcade/arcade_screens.h"
#include "arcade/data_dir.h"
#include "os/os.h"
#include "shell/assets.h"
#include "shell/game_state.h"
#include "shell/startup.h"

namespace arcwing {

std::int64_t monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

int writeSettingsFile(const StartingSettings& start) {
    const std::string& path = start.path;
    if (path.empty()) {
        std::fprintf(stderr,
                     "arcwing: neither XDG_CONFIG_HOME nor HOME is set; use --settings FILE\n");
        return 1;
    }
    if (pathExists(path)) {
        std::fprintf(stderr,
                     "arcwing: %s already exists; edit it, or move it away to write a fresh one\n",
                     path.c_str());
        return 1;
    }
    Settings settings = start.settings;
    settings.screen = start.choice;
    std::string error;
    if (!replaceFile(path, settingsFileText(settings), error)) {
        std::fprintf(stderr, "arcwing: %s\n", error.c_str());
        return 1;
    }
    std::printf("arcwing: wrote %s\n", path.c_str());
    return 0;
}

int startDesktopGame(const CommandLine& line, GameState& game, const char* buildTreeData) {
    if (!enterDataDir("arcwing", runningProgramPlaces(line.dataDir, buildTreeData)) ||
        !reportUnreadableAssets("arcwing")) {
        return 1;
    }
    if (const std::vector<std::string> bad = findUnreadableArcadeAssets(); !bad.empty()) {
        std::fprintf(stderr, "arcwing: %zu asset file(s) are missing or unreadable:\n", bad.size());
        for (const std::string& path : bad) std::fprintf(stderr, "  %s\n", path.c_str());
        std::fprintf(stderr,
                     "Rebuild the assets (cmake --build --preset release --target assets).\n");
        return 1;
    }
    StartupOptions startup;
    startup.offscreenCanvas = true;
    startup.presentFrames = false;
    if (const int status = startUp(game, startup); status != 0) {
        return status;
    }
    if (windowlessVideoDriver(SDL_GetCurrentVideoDriver(), SDL_getenv("SDL_VIDEODRIVER"))) {
        const char* display = SDL_getenv("DISPLAY");
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr,
                     "arcwing: no display to open a window on (DISPLAY=%s, WAYLAND_DISPLAY=%s): "
                     "SDL could reach neither and found only its \"%s\" video driver\n",
                     display != nullptr ? display : "", wayland != nullptr ? wayland : "",
                     SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "");
        return 1;
    }
    return 0;
}

void shutDown(GameState& game, DesktopScreen& screen) {
    screen.close();
    releaseMedia(game.media);
    SDL_FreeSurface(game.media.canvas.screen);
    game.media.canvas.screen = nullptr;
    Mix_CloseAudio();
    SDL_Quit();
}

FrameLog::FrameLog() {
    const char* path = std::getenv("ARCWING_FRAME_LOG");
    if (path == nullptr || *path == '\0') {
        return;
    }
    file_ = std::fopen(path, "w");
    if (file_ == nullptr) {
        std::fprintf(stderr, "arcwing: cannot write the frame log %s\n", path);
        return;
    }
    // Line by line, so a test can follow the frames as they run.
    std::setvbuf(file_, buffer_.get(), _IOLBF, kBufferBytes);
}

FrameLog::~FrameLog() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void FrameLog::frameStarts() {
    if (file_ == nullptr) {
        return;
    }
    std::fprintf(file_, "%lld\n", static_cast<long long>(monotonicNow()));
}

void PresentPacing::event(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
        pacing_ = DisplayPacing(screen_.refreshRate());
    }
}

void PresentPacing::presented() {
    if (screen_.vsync() != vsync_) {
        vsync_ = screen_.vsync();
        displayPaced_ = vsync_;
        pacing_ = DisplayPacing(screen_.refreshRate());
    }
    if (!displayPaced_) {
        pacer_.wait();
        return;
    }
    pacing_.presented(monotonicNow());
    if (!pacing_.presentsWait()) {
        std::fprintf(stderr,
                     "arcwing: the display's vsync does not wait; frames are paced by the "
                     "clock\n");
        displayPaced_ = false;
    }
}

}  // namespace arcwing
