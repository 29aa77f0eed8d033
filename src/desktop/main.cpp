// Arcwing on a desktop: the picture upright (or wide) in a window scaled to the display,
// keyboard and gamepad mapped onto the console's buttons, 60 frames per second.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "arcade/arcade_screens.h"
#include "arcade/cabinet.h"
#include "arcade/command_line.h"
#include "arcade/data_dir.h"
#include "arcade/player_files.h"
#include "arcade/player_paths.h"
#include "arcade/settings.h"
#include "arcade/status_log.h"
#include "arcade/watching.h"
#include "desktop/desktop_input.h"
#include "desktop/desktop_screen.h"
#include "desktop/display_pacing.h"
#include "desktop/frame_pacer.h"
#include "desktop/gamepads.h"
#include "desktop/pause_and_options.h"
#include "shell/assets.h"
#include "shell/game_loop.h"
#include "shell/game_state.h"
#include "shell/startup.h"

namespace {

std::int64_t monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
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
        // Line by line, so a test can follow the frames as they run.
        std::setvbuf(file_, buffer_.get(), _IOLBF, kBufferBytes);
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
        std::fprintf(file_, "%lld\n", static_cast<long long>(monotonicNow()));
    }

  private:
    static constexpr std::size_t kBufferBytes = 1 << 16;
    std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kBufferBytes);
    FILE* file_ = nullptr;
};

// --write-settings: a commented file of the current settings for the player to edit. An
// existing file is the player's own and is never replaced by this.
int writeSettingsFile(const std::string& path, arcwing::Settings settings,
                      const arcwing::ScreenChoice& choice) {
    if (path.empty()) {
        std::fprintf(stderr,
                     "arcwing: neither XDG_CONFIG_HOME nor HOME is set; use --settings FILE\n");
        return 1;
    }
    if (arcwing::pathExists(path)) {
        std::fprintf(stderr,
                     "arcwing: %s already exists; edit it, or move it away to write a fresh one\n",
                     path.c_str());
        return 1;
    }
    settings.screen = choice;
    std::string error;
    if (!arcwing::replaceFile(path, arcwing::settingsFileText(settings), error)) {
        std::fprintf(stderr, "arcwing: %s\n", error.c_str());
        return 1;
    }
    std::printf("arcwing: wrote %s\n", path.c_str());
    return 0;
}

// A choice made while playing (F10, F11) is remembered in the settings file.
void saveChoice(const std::string& path, const char* name, const char* value) {
    std::string error;
    if (!path.empty() && !arcwing::saveDisplaySetting(path, name, value, error)) {
        std::fprintf(stderr, "arcwing: warning: the choice is not remembered: %s\n", error.c_str());
    }
}

void printWarnings(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) {
        std::fprintf(stderr, "arcwing: warning: %s\n", warning.c_str());
    }
}

// The recording to watch and where in it to begin: --watch FILE from its first frame,
// --watch-best from the start of the game that made the best score. Read before any window
// opens; returns 0 or the exit status (the reason is on standard error).
int readRecordingToWatch(const arcwing::CommandLine& line, arcwing::WatchScript& script,
                         long& startFrame) {
    using namespace arcwing;
    std::string path = line.watchPath;
    startFrame = 0;
    if (line.watchBest) {
        const std::string scores = scoresPath();
        const ScoreLoad load =
            scores.empty() ? ScoreLoad{} : loadScoreTable(scores, ScoreAccess::ReadOnly);
        printWarnings(load.warnings);
        if (load.table.entries().empty()) {
            std::fprintf(stderr, "arcwing: the high-score table is empty: no best run to watch\n");
            return 1;
        }
        const ScoreEntry& best = load.table.entries().front();
        if (best.run.empty()) {
            std::fprintf(stderr, "arcwing: the best score (%ld, %s) has no recorded run\n",
                         best.score, best.initials.c_str());
            return 1;
        }
        path = replaysDirectory() + "/" + best.run;
        startFrame = best.gameFrame;
    }
    std::string error;
    if (!readWatchScript(path, script, error)) {
        std::fprintf(stderr, "arcwing: %s\n", error.c_str());
        return 2;
    }
    if (!script.warning.empty()) {
        printWarnings({script.warning});
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace arcwing;
    CommandLine line;
    std::string error;
    switch (parseCommandLine(argc, argv, line, error)) {
        case CommandLineResult::Error:
            std::fprintf(stderr, "arcwing: %s\nTry 'arcwing --help'.\n", error.c_str());
            return 2;
        case CommandLineResult::Exit:
            if (line.help) {
                std::fputs(usageText().c_str(), stdout);
            } else {
                std::printf("arcwing %s\n", ARCWING_VERSION);
            }
            return 0;
        case CommandLineResult::Run:
            break;
    }

    // The game enters its data folder before loading, so a settings file named on the command
    // line is held by its whole path: it must never be written into the data folder.
    const std::string settingsPath =
        line.settingsPath.empty() ? defaultSettingsPath() : absolutePath(line.settingsPath);
    std::vector<std::string> warnings;
    Settings settings = settingsPath.empty() ? Settings{} : loadSettings(settingsPath, warnings);
    for (const std::string& warning : warnings) {
        std::fprintf(stderr, "arcwing: warning: %s\n", warning.c_str());
    }
    // The command line decides for this run only; the file keeps the player's own choice.
    ScreenChoice choice = settings.screen;
    if (line.presentation) {
        choice.presentation = *line.presentation;
    }
    if (line.scale > 0) {
        choice.scale = line.scale;
    }
    if (line.fullscreen) {
        choice.fullscreen = *line.fullscreen;
    }
    if (line.vsync) {
        choice.vsync = *line.vsync;
    }

    if (line.writeSettings) {
        return writeSettingsFile(settingsPath, settings, choice);
    }

    // A recording to watch is read where the game was started, before it enters its data
    // folder, and a damaged one stops the game before any window opens.
    const bool watching = !line.watchPath.empty() || line.watchBest;
    WatchScript watchScript;
    long watchFrom = 0;
    if (watching) {
        if (const int status = readRecordingToWatch(line, watchScript, watchFrom); status != 0) {
            return status;
        }
    }

    // Opened before the game enters its data folder, so that a relative ARCWING_FRAME_LOG or
    // ARCWING_STATUS_LOG names a file where the game was started.
    FrameLog frameLog;
    StatusLog statusLog;
    if (!enterDataDir("arcwing", runningProgramPlaces(line.dataDir, ARCWING_BUILD_DATA_RELATIVE)) ||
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

    auto game = std::make_unique<GameState>();
    StartupOptions startup;
    startup.offscreenCanvas = true;
    startup.presentFrames = false;
    if (const int status = startUp(*game, startup); status != 0) {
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
    Gamepads gamepads;
    printWarnings(gamepads.start(gamepadMappingsPath()));
    DesktopScreen screen(game->media.canvas.screen, displaySize());
    if (!screen.open(choice)) {
        return 1;
    }
    SDL_ShowCursor(0);
    screen.present();
    PauseAndOptions overlays(game->media.canvas.screen);
    if (std::string problem; !overlays.load(problem)) {
        std::fprintf(stderr, "arcwing: %s\n", problem.c_str());
        return 1;
    }
    setMasterVolume(game->media, settings.volume);

    DesktopInput input(settings.bindings);
    ButtonEvents events;
    input.setPresentation(choice.presentation, events);

    // Watching: the recording drives the game; the keys only steer the watching.
    std::unique_ptr<Watcher> watcher;
    std::unique_ptr<Cabinet> cabinet;
    if (watching) {
        watcher = std::make_unique<Watcher>(*game, std::move(watchScript));
        watcher->skipTo(watchFrom);
    } else {
        CabinetOptions arcade;
        arcade.replaysFolder = replaysDirectory();
        arcade.scoresPath = scoresPath();
        arcade.began = std::time(nullptr);
        arcade.version = ARCWING_VERSION;
        if (line.attractSeconds >= 0) {
            arcade.idleFrames = line.attractSeconds * 60;
        }
        cabinet = std::make_unique<Cabinet>(*game, arcade);
        printWarnings(cabinet->open());
    }

    // What the window shows, for the status log.
    const auto shownStatus = [&]() {
        const GameView view = viewOf(*game);
        DesktopStatus status;
        status.mode = view.mode;
        status.paused = view.paused;
        status.countdown = view.continueActive;
        status.credits = game->credits;
        if (watcher) {
            status.screen = ShownScreen::Watching;
        } else if (cabinet->enteringInitials()) {
            status.screen = ShownScreen::Initials;
        } else if (cabinet->attractScreen() == AttractScreen::Demo) {
            status.screen = ShownScreen::Demo;
        } else if (cabinet->attractScreen() == AttractScreen::Scores) {
            status.screen = ShownScreen::Scores;
        }
        if (overlays.optionsOpen()) {
            status.screen = ShownScreen::Options;
        }
        status.presentation = choice.presentation;
        // The window as the player sees it, in pixels (the renderer's output).
        status.window = screen.windowSize();
        return status;
    };

    // With vsync the display paces the game: every refresh is presented, and DisplayPacing
    // says how many game frames go before it (docs/pacing.md). Each game frame reads the input
    // just before it runs and records its own button events, so a recording is the same
    // whatever the display. Without vsync, or when the presents turn out not to wait for a
    // refresh, the 60 Hz clock paces one frame per present.
    DisplayPacing pacing(screen.refreshRate());
    bool displayPaced = screen.vsync();
    FramePacer pacer;
    long framesShown = 0;
    bool running = true;
    // What the window shows over the game's picture, and the picture last shown under it.
    const auto shownOver = [&]() {
        GameView view = viewOf(*game);
        view.overlay = cabinet ? cabinet->overlay() : ArcadeOverlay::None;
        ShownOver over;
        over.playPaused = !watcher && view.mode == GameMode::Play && view.paused;
        over.watchingPaused = watcher && watcher->paused();
        over.title = !watcher && optionsMayOpen(view);
        over.volume = game->volume;
        return over;
    };
    const SDL_Surface* underOverlay = game->media.canvas.screen;
    // One game frame: the input as it is now, then the frame; false when the game ends. While
    // the options screen is open the game does not run: its frames are the menu's alone.
    const auto runFrame = [&]() {
        frameLog.frameStarts();
        const bool inOptions = overlays.optionsOpen();
        if (!inOptions) {
            input.beginFrame(events);
        }
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            gamepads.handle(event);
            if (overlays.optionsOpen()) {
                const bool vsyncWas = screen.vsync();
                running = running && event.type != SDL_QUIT &&
                          applyOptions(overlays.handle(event), overlays.menu().settings(), settings,
                                       choice, screen, input, events, settingsPath, game->media);
                if (screen.vsync() != vsyncWas) {
                    displayPaced = screen.vsync();
                    pacing = DisplayPacing(screen.refreshRate());
                }
                continue;
            }
            if (event.type == SDL_WINDOWEVENT &&
                event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
                // Another display, perhaps another refresh rate: learnt afresh.
                pacing = DisplayPacing(screen.refreshRate());
            }
            if (watcher && event.type == SDL_KEYDOWN && event.key.repeat == 0) {
                watcher->key(watchKeyFor(event.key.keysym.sym));
            }
            GameView view = viewOf(*game);
            if (cabinet) {
                view.overlay = cabinet->overlay();
            }
            switch (input.handle(event, view, events)) {
                case DesktopRequest::ToggleFullscreen:
                    choice.fullscreen = !choice.fullscreen;
                    running = running && screen.open(choice);
                    saveChoice(settingsPath, "fullscreen", choice.fullscreen ? "yes" : "no");
                    break;
                case DesktopRequest::NextPresentation:
                    choice.presentation = nextPresentation(choice.presentation);
                    input.setPresentation(choice.presentation, events);
                    running = running && screen.open(choice);
                    saveChoice(settingsPath, "presentation",
                               presentationInfo(choice.presentation).name);
                    break;
                case DesktopRequest::Options:
                    if (!watcher && optionsMayOpen(view)) {
                        input.releaseAll(events);
                        overlays.openOptions({choice, settings.bindings, settings.volume},
                                             screen.largestScale());
                    }
                    break;
                case DesktopRequest::CloseWindow:
                    // The window's close button ends the game from any screen.
                    running = false;
                    break;
                case DesktopRequest::None:
                    break;
            }
        }
        if (!running) {
            return;
        }
        if (inOptions) {
            overlays.frame();
        } else if (watcher) {
            running = watcher->frame();
            underOverlay = game->media.canvas.screen;
        } else {
            for (const ButtonEvent& e : events) cabinet->button(e.button, e.down);
            underOverlay = cabinet->frame();
            printWarnings(cabinet->takeWarnings());
            running = !game->quitRequested;
        }
        if (!inOptions) {
            // Consumed by the game; while the options screen is open they wait for it.
            events.clear();
        }
        const ShownOver over = shownOver();
        screen.upload(overlays.picture(underOverlay, over, input.bindings(), choice.presentation));
        screen.setTitle(overlays.title(over));
        statusLog.frameShown(framesShown++, shownStatus());
    };

    while (running) {
        const int frames = displayPaced ? pacing.framesToRun(monotonicNow()) : 1;
        for (int i = 0; i < frames && running; ++i) runFrame();
        // Shown on every refresh, a new frame or not: the presents are what the pacing counts
        // the display's refreshes by.
        screen.show();
        if (!displayPaced) {
            pacer.wait();
            continue;
        }
        pacing.presented(monotonicNow());
        if (!pacing.presentsWait()) {
            std::fprintf(stderr,
                         "arcwing: the display's vsync does not wait; frames are paced by the "
                         "clock\n");
            displayPaced = false;
        }
    }
    if (cabinet) {
        cabinet->quit();
        printWarnings(cabinet->takeWarnings());
        cabinet.reset();
    }

    screen.close();
    releaseMedia(game->media);
    SDL_FreeSurface(game->media.canvas.screen);
    game->media.canvas.screen = nullptr;
    Mix_CloseAudio();
    SDL_Quit();
    return 0;
}
