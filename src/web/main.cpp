// Arcwing in a web page: the desktop's arcade (high scores, recorded runs, the attract mode),
// settings, key bindings and picture in a canvas. The browser calls one tick per display
// refresh (requestAnimationFrame); the game runs at 60 frames a second by the desktop's rule
// (locked to a display near 60 Hz, else by a 60 Hz clock). The player's files live under
// the page's home, which page.js keeps in the browser's storage.
//
// The page passes the desktop's command-line options as the program's arguments (page.js):
// --watch FILE watches a recording instead of playing, as `arcwing --watch` does.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "arcade/cabinet.h"
#include "arcade/command_line.h"
#include "arcade/data_dir.h"
#include "arcade/player_paths.h"
#include "arcade/screen_fit.h"
#include "arcade/settings.h"
#include "arcade/watching.h"
#include "desktop/desktop_input.h"
#include "desktop/desktop_screen.h"
#include "desktop/display_pacing.h"
#include "desktop/pause_and_options.h"
#include "shell/assets.h"
#include "shell/game_state.h"
#include "shell/startup.h"
#include "shell/state_dump.h"
#include "shell/state_hash.h"

// The page's side (page.js).
EM_JS(int, page_stage_width, (), { return Module.arcwingStageSize()[0]; });
EM_JS(int, page_stage_height, (), { return Module.arcwingStageSize()[1]; });
EM_JS(void, page_files_changed, (), { Module.arcwingFilesChanged(); });
EM_JS(void, page_set_replays_folder, (const char* folder),
      { Module.arcwingReplaysFolder = UTF8ToString(folder); });
EM_JS(void, page_status, (const char* text), { arcwingSetStatus(UTF8ToString(text)); });
EM_JS(int, page_hidden, (), { return document.hidden ? 1 : 0; });

namespace {

using namespace arcwing;

// WebAudio takes no buffer shorter than 256 samples, and a short one stutters in a busy
// page: the sound is mixed 1024 samples (23 ms) at a time.
constexpr int kWebAudioBuffer = 1024;
// Headless browsers and some hidden frames never call requestAnimationFrame: when no tick has
// come this long after the start, ticks come from a timer instead.
constexpr int kFirstTickWaitMs = 1000;
constexpr int kTimerTickMs = 4;
// The files are handed to the browser's storage this often (frames) besides every change
// of screen; IDBFS writes only what changed.
constexpr long kPersistEveryFrames = 600;
constexpr long kCheckpointEvery = 250;
constexpr std::size_t kMaxCheckpoints = 4096;

std::int64_t nowNs() {
    return static_cast<std::int64_t>(emscripten_get_now() * 1e6);
}

struct WebGame {
    std::unique_ptr<GameState> game;
    std::unique_ptr<DesktopScreen> screen;
    DesktopInput input;
    ButtonEvents events;
    ScreenChoice choice;
    std::string settingsPath;
    Settings settings;
    std::unique_ptr<PauseAndOptions> overlays;
    const SDL_Surface* shown = nullptr;  // the picture last shown under the overlays
    std::unique_ptr<Cabinet> cabinet;
    std::unique_ptr<Watcher> watcher;
    DisplayPacing pacing{60};
    long ticks = 0;
    long frames = 0;
    Size stage;
    GameMode lastMode = GameMode::Title;
    bool lastEntering = false;
    bool watchEnded = false;
    long holdAt = -1;  // --hold N: watching stops after frame N
    // While watching, the state hash every kCheckpointEvery frames, as the golden replays'
    // checkpoint files list them (room for a long recording, made before play).
    std::vector<std::pair<long, std::uint64_t>> checkpoints;
    // Each game's end in the arcade (the frame it was recorded at, the state then), for the
    // page's tests to replay the recording against.
    std::vector<std::pair<long, std::uint64_t>> gameEnds;
    std::string status;  // arcwing_status()'s answer

    explicit WebGame(const Bindings& bindings) : input(bindings) {}
};

WebGame* web = nullptr;

void printWarnings(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) {
        std::fprintf(stderr, "arcwing: warning: %s\n", warning.c_str());
    }
}

// The largest whole-number scale at which the picture fits the page's stage.
bool fitToStage() {
    const Size stage{page_stage_width(), page_stage_height()};
    web->stage = stage;
    web->choice.fullscreen = false;
    web->choice.scale = fitScale(presentedSize(web->choice.presentation, {320, 240}), stage);
    return web->screen->open(web->choice);
}

// What the canvas shows over the game's picture.
ShownOver shownOver() {
    GameView view = viewOf(*web->game);
    view.overlay = web->cabinet ? web->cabinet->overlay() : ArcadeOverlay::None;
    ShownOver over;
    over.playPaused = !web->watcher && view.mode == GameMode::Play && view.paused;
    over.watchingPaused = web->watcher && web->watcher->paused();
    over.title = !web->watcher && optionsMayOpen(view);
    over.volume = web->game->volume;
    return over;
}

// The options screen, from the title (its key, its pad button or the page's button).
bool openOptions() {
    GameView view = viewOf(*web->game);
    view.overlay = web->cabinet ? web->cabinet->overlay() : ArcadeOverlay::None;
    if (web->watcher || !optionsMayOpen(view) || web->overlays->optionsOpen()) {
        return false;
    }
    web->input.releaseAll(web->events);
    web->overlays->openOptions({web->choice, web->settings.bindings, web->settings.volume},
                               web->choice.scale);
    return true;
}

void handleEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (web->overlays->optionsOpen()) {
            // The page decides the canvas's size: the options screen's scale and fullscreen
            // are the desktop's, and the stage's fit wins here.
            applyOptions(web->overlays->handle(event), web->overlays->menu().settings(),
                         web->settings, web->choice, *web->screen, web->input, web->events,
                         web->settingsPath, web->game->media);
            fitToStage();
            page_files_changed();
            continue;
        }
        if (web->watcher && event.type == SDL_KEYDOWN) {
            web->watcher->key(watchKeyFor(event.key.keysym.sym));
        }
        switch (web->input.handle(event, viewOf(*web->game), web->events)) {
            case DesktopRequest::NextPresentation: {
                web->choice.presentation = nextPresentation(web->choice.presentation);
                web->input.setPresentation(web->choice.presentation, web->events);
                fitToStage();
                std::string error;
                if (!saveDisplaySetting(web->settingsPath, "presentation",
                                        presentationInfo(web->choice.presentation).name, error)) {
                    std::fprintf(stderr, "arcwing: warning: %s\n", error.c_str());
                }
                page_files_changed();
                break;
            }
            case DesktopRequest::Options:
                openOptions();
                break;
            case DesktopRequest::ToggleFullscreen:  // the page does it (F11, the button)
            case DesktopRequest::CloseWindow:       // a page is closed by the browser
            case DesktopRequest::None:
                break;
        }
    }
}

// One game frame: the arcade, or the watched recording. Returns the picture to show.
SDL_Surface* runFrame(bool withEvents) {
    if (web->watcher) {
        // (frames() counts the frames run: frame N has run once it is N + 1.)
        if (web->holdAt >= 0 && web->watcher->frames() > web->holdAt) {
            return web->game->media.canvas.screen;  // held for a screenshot
        }
        if (!web->watchEnded && !web->watcher->frame()) {
            web->watchEnded = true;
            page_status("The recording has ended. Reload the page to play.");
        }
        const long frame = web->watcher->frames() - 1;  // the frame just run
        if (frame >= 0 && frame % kCheckpointEvery == 0 &&
            web->checkpoints.size() < web->checkpoints.capacity() &&
            (web->checkpoints.empty() || web->checkpoints.back().first != frame)) {
            web->checkpoints.emplace_back(frame, hashGameState(*web->game));
        }
        return web->game->media.canvas.screen;
    }
    if (withEvents) {
        for (const ButtonEvent& e : web->events) web->cabinet->button(e.button, e.down);
    }
    SDL_Surface* picture = web->cabinet->frame();
    printWarnings(web->cabinet->takeWarnings());
    // A game over, a kept score or a finished recording: the files go to the storage.
    const GameMode mode = web->game->mode;
    const bool entering = web->cabinet->enteringInitials();
    const bool wasPlaying = web->lastMode == GameMode::Play || web->lastMode == GameMode::StageLoad;
    const bool ended = mode == GameMode::GameOver || mode == GameMode::Title;
    if (wasPlaying && ended && web->gameEnds.size() < web->gameEnds.capacity()) {
        web->gameEnds.emplace_back(web->cabinet->frames(), hashGameState(*web->game));
    }
    if (mode != web->lastMode || entering != web->lastEntering ||
        web->frames % kPersistEveryFrames == 0) {
        page_files_changed();
    }
    web->lastMode = mode;
    web->lastEntering = entering;
    return picture;
}

void tick() {
    ++web->ticks;
    if (page_hidden()) {
        return;  // the tab is hidden: everything waits
    }
    if (Size{page_stage_width(), page_stage_height()}.w != web->stage.w ||
        page_stage_height() != web->stage.h) {
        fitToStage();  // the page was resized or went fullscreen
    }
    // The button events gather until a game frame takes them: a tick that runs no frame (a
    // display faster than 60 Hz, the timer) keeps them for the next.
    handleEvents();
    const int frames = web->pacing.framesToRun(nowNs());
    // While the options screen is open the game does not run; its events wait.
    const bool inOptions = web->overlays->optionsOpen();
    for (int i = 0; i < frames; ++i) {
        if (inOptions) {
            web->overlays->frame();
            continue;
        }
        web->shown = runFrame(i == 0);
        ++web->frames;
        web->events.clear();
        web->input.beginFrame(web->events);
    }
    if (frames > 0 && web->shown != nullptr) {
        const ShownOver over = shownOver();
        web->screen->present(web->overlays->picture(web->shown, over, web->input.bindings(),
                                                    web->choice.presentation));
        web->screen->setTitle(web->overlays->title(over));
    }
    web->pacing.presented(nowNs());
}

void startTimerIfNoTicks(void*) {
    if (web->ticks == 0) {
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, kTimerTickMs);
    }
}

}  // namespace

extern "C" {

// The page's options button.
EMSCRIPTEN_KEEPALIVE int arcwing_open_options() {
    return web != nullptr && web->game && openOptions() ? 1 : 0;
}

// For the page's tests: where the game is, as one line of JSON: the page's own figures, the
// game's frame as arcwing-replay dumps it, and the checkpoints passed while watching.
EMSCRIPTEN_KEEPALIVE const char* arcwing_status() {
    if (web == nullptr || !web->game) {
        return "{}";
    }
    const GameState& game = *web->game;
    // The frame last run, numbered as arcwing-replay numbers the frames it dumps.
    const long frame = (web->watcher ? web->watcher->frames() : web->cabinet->frames()) - 1;
    std::string text = "{\"frames\":" + std::to_string(web->frames) +
                       ",\"options\":" + (web->overlays->optionsOpen() ? "true" : "false") +
                       ",\"scale\":" + std::to_string(web->choice.scale) + ",\"presentation\":\"" +
                       presentationInfo(web->choice.presentation).name +
                       "\",\"watchEnded\":" + (web->watchEnded ? "true" : "false") +
                       ",\"checkpoints\":[";
    for (std::size_t i = 0; i < web->checkpoints.size(); ++i) {
        char entry[64];
        std::snprintf(entry, sizeof entry, "%s[%ld,\"%016llx\"]", i ? "," : "",
                      web->checkpoints[i].first,
                      static_cast<unsigned long long>(web->checkpoints[i].second));
        text += entry;
    }
    text += "],\"gameEnds\":[";
    for (std::size_t i = 0; i < web->gameEnds.size(); ++i) {
        char entry[64];
        std::snprintf(entry, sizeof entry, "%s[%ld,\"%016llx\"]", i ? "," : "",
                      web->gameEnds[i].first,
                      static_cast<unsigned long long>(web->gameEnds[i].second));
        text += entry;
    }
    text += "],\"game\":" + dumpFrame(game, frame) + "}";
    web->status = std::move(text);
    return web->status.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
    // --hold N is the page's own (page.js); the rest are the desktop's options.
    long holdAt = -1;
    std::vector<const char*> args(argv, argv + argc);
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        if (std::string(args[i]) == "--hold") {
            holdAt = std::strtol(args[i + 1], nullptr, 10);
            args.erase(args.begin() + static_cast<long>(i),
                       args.begin() + static_cast<long>(i) + 2);
            break;
        }
    }
    CommandLine line;
    std::string error;
    if (parseCommandLine(static_cast<int>(args.size()), args.data(), line, error) !=
        CommandLineResult::Run) {
        std::fprintf(stderr, "arcwing: %s\n", error.c_str());
        page_status(("The page's options are wrong: " + error).c_str());
        return 2;
    }
    const std::string settingsPath = defaultSettingsPath();
    std::vector<std::string> warnings;
    Settings settings = loadSettings(settingsPath, warnings);
    printWarnings(warnings);

    WatchScript watchScript;
    if (!line.watchPath.empty() && !readWatchScript(line.watchPath, watchScript, error)) {
        page_status(error.c_str());
        return 2;
    }
    if (!enterDataDir("arcwing", runningProgramPlaces("/data", "")) ||
        !reportUnreadableAssets("arcwing")) {
        page_status("The game's pictures and sounds did not load.");
        return 1;
    }

    web = new WebGame(settings.bindings);
    web->settingsPath = settingsPath;
    web->settings = settings;
    web->holdAt = holdAt;
    web->choice = settings.screen;
    web->game = std::make_unique<GameState>();
    StartupOptions startup;
    startup.offscreenCanvas = true;
    startup.presentFrames = false;
    startup.audioBuffer = kWebAudioBuffer;
    if (const int status = startUp(*web->game, startup); status != 0) {
        page_status("The game could not start (see the browser's console).");
        return status;
    }
    web->screen = std::make_unique<DesktopScreen>(web->game->media.canvas.screen, Size{});
    if (!fitToStage()) {
        page_status("The game's picture could not be shown (see the browser's console).");
        return 1;
    }
    web->input.setPresentation(web->choice.presentation, web->events);
    web->overlays = std::make_unique<PauseAndOptions>(web->game->media.canvas.screen);
    if (std::string problem; !web->overlays->load(problem)) {
        page_status(problem.c_str());
        return 1;
    }
    setMasterVolume(web->game->media, settings.volume);
    if (!line.watchPath.empty()) {
        web->checkpoints.reserve(kMaxCheckpoints);
        web->watcher = std::make_unique<Watcher>(*web->game, std::move(watchScript));
        page_status("Watching a recording.");
    } else {
        CabinetOptions arcade;
        arcade.replaysFolder = replaysDirectory();
        arcade.scoresPath = scoresPath();
        arcade.began = std::time(nullptr);
        arcade.version = ARCWING_VERSION;
        if (line.attractSeconds >= 0) {
            arcade.idleFrames = line.attractSeconds * 60;
        }
        web->gameEnds.reserve(kMaxCheckpoints);
        web->cabinet = std::make_unique<Cabinet>(*web->game, arcade);
        printWarnings(web->cabinet->open());
        page_set_replays_folder(arcade.replaysFolder.c_str());
        page_status("Ready: 5 inserts a coin, 1 starts.");
    }
    page_files_changed();
    emscripten_async_call(startTimerIfNoTicks, nullptr, kFirstTickWaitMs);
    emscripten_set_main_loop(tick, 0, 1);
    return 0;
}
