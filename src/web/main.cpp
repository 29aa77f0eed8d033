// Arcwing in a web page: the desktop's arcade (high scores, recorded runs, the attract mode),
// settings, key bindings and picture in a canvas. The browser calls one tick per display
// refresh (requestAnimationFrame); the game runs at 60 frames a second by the desktop's rule
// (locked to a display near 60 Hz, else by a 60 Hz clock), timed by requestAnimationFrame's
// own timestamps. The player's files live under the page's home, which page.js keeps in the
// browser's storage.
//
// The page passes the desktop's command-line options as the program's arguments (page.js):
// --watch FILE watches a recording instead of playing, as `arcwing --watch` does. Two are the
// page's own: --hold N stops watching after frame N, --game N watches from the beginning of
// the recording's game N (a run from the online table).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "arcade/command_line.h"
#include "arcade/data_dir.h"
#include "arcade/player_paths.h"
#include "arcade/screen_fit.h"
#include "arcade/session.h"
#include "desktop/display_pacing.h"
#include "desktop/session_events.h"
#include "record/claims.h"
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
// The time requestAnimationFrame gave the latest tick (page.js), in milliseconds on the clock
// of emscripten_get_now, or -1 when the tick came from the timer; read once.
EM_JS(double, page_frame_time, (), {
    var time = Module.arcwingFrameTime;
    Module.arcwingFrameTime = -1;
    return time >= 0 ? time : -1;
});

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

// The tick's time: requestAnimationFrame's, the refresh the browser is drawing for, which does
// not jitter with when the page's script gets to run; the clock's for a tick from the timer.
std::int64_t tickTime() {
    const double frameTime = page_frame_time();
    return frameTime >= 0 ? static_cast<std::int64_t>(frameTime * 1e6) : nowNs();
}

Size pageStage() {
    return {page_stage_width(), page_stage_height()};
}

// The page as the session's front-end: the picture at the largest whole-number scale that
// fits the page's stage (fullscreen is the page's own), the desktop's keys, and the player's
// files handed to the browser's storage when they change.
struct Page : SessionFrontEnd {
    std::unique_ptr<GameState> game;
    std::unique_ptr<DesktopScreen> screen;
    DesktopInput input;
    std::unique_ptr<ArcadeSession> session;
    std::unique_ptr<PauseAndOptions> options;
    const SDL_Surface* lastPicture = nullptr;  // under the overlays
    // The browser shows what each tick drew: the pacing counts every tick as a refresh.
    DisplayPacing pacing{60, DisplayPacing::Presents::EveryRefresh};
    ScreenChoice shown;  // as the picture was last shown
    long ticks = 0;
    long frames = 0;
    Size stage;
    GameMode lastMode = GameMode::Title;
    bool lastEntering = false;
    bool watchEnded = false;
    long holdAt = -1;  // --hold N: watching stops after frame N
    // While watching, the state and screen hash every kCheckpointEvery frames, as the golden
    // replays' checkpoint files list them (room for a long recording, made before play).
    struct Checkpoint {
        long frame;
        std::uint64_t state, screen;
    };
    std::vector<Checkpoint> checkpoints;
    // Each game's end in the arcade (the frame it was recorded at, the state then), for the
    // page's tests to replay the recording against.
    std::vector<std::pair<long, std::uint64_t>> gameEnds;
    std::string status;  // arcwing_status()'s answer
    std::string arcade;  // arcwing_arcade()'s answer

    Page(std::unique_ptr<GameState> started, const Bindings& bindings)
        : game(std::move(started)),
          screen(std::make_unique<DesktopScreen>(game->media.canvas.screen, Size{})),
          input(bindings) {}

    bool showAs(const ScreenChoice& choice) override {
        stage = pageStage();
        shown = choice;
        shown.fullscreen = false;
        shown.scale = fitScale(presentedSize(choice.presentation, {320, 240}), stage);
        return screen->open(shown);
    }
    void turnDirections(Presentation presentation, ButtonEvents& events) override {
        input.setPresentation(presentation, events);
    }
    void filesChanged() override { page_files_changed(); }
};

Page* page = nullptr;

// While watching: the frame (none once held for a screenshot), the end told on the page, and
// the checkpoints passed.
void watchFrame(Watcher& watcher) {
    // (frames() counts the frames run: frame N has run once it is N + 1.)
    if (page->holdAt >= 0 && watcher.frames() > page->holdAt) {
        page->session->events().clear();
        return;
    }
    page->session->frame();
    if (!page->watchEnded && !page->session->running()) {
        page->watchEnded = true;
        page_status("The recording has ended. Reload the page to play.");
    }
    const long frame = watcher.frames() - 1;  // the frame just run
    if (frame >= 0 && frame % kCheckpointEvery == 0 &&
        page->checkpoints.size() < page->checkpoints.capacity() &&
        (page->checkpoints.empty() || page->checkpoints.back().frame != frame)) {
        page->checkpoints.push_back(
            {frame, hashGameState(*page->game), hashScreen(page->game->media.canvas)});
    }
}

// In the arcade: the frame, and the player's files handed to the storage at a game over, a
// kept score or a finished recording.
const SDL_Surface* arcadeFrame(Cabinet& cabinet) {
    const SDL_Surface* picture = page->session->frame();
    const GameMode mode = page->game->mode;
    const bool entering = cabinet.enteringInitials();
    const bool wasPlaying =
        page->lastMode == GameMode::Play || page->lastMode == GameMode::StageLoad;
    const bool ended = mode == GameMode::GameOver || mode == GameMode::Title;
    if (wasPlaying && ended && page->gameEnds.size() < page->gameEnds.capacity()) {
        page->gameEnds.emplace_back(cabinet.frames(), hashGameState(*page->game));
    }
    if (mode != page->lastMode || entering != page->lastEntering ||
        page->frames % kPersistEveryFrames == 0) {
        page_files_changed();
    }
    page->lastMode = mode;
    page->lastEntering = entering;
    return picture;
}

// One display refresh: the events, the game frames the pacing asks for, the picture shown.
void tick() {
    ++page->ticks;
    if (page_hidden()) {
        return;  // the tab is hidden: everything waits
    }
    if (pageStage().w != page->stage.w || pageStage().h != page->stage.h) {
        page->showAs(page->session->choice());  // the page was resized or went fullscreen
    }
    // The button events gather until a game frame takes them: a tick that runs no frame (a
    // display faster than 60 Hz, the timer) keeps them for the next.
    readEvents(*page->session, page->input, *page->options);
    const std::int64_t now = tickTime();
    const int frames = page->pacing.framesToRun(now);
    const SDL_Surface* picture = nullptr;
    for (int i = 0; i < frames; ++i) {
        if (page->options->optionsOpen()) {
            // The game waits while the options screen is open; its events wait with it.
            page->options->optionsFrame();
            picture = page->lastPicture;
            continue;
        }
        if (Watcher* watcher = page->session->watcher()) {
            watchFrame(*watcher);
            picture = page->game->media.canvas.screen;
        } else {
            picture = arcadeFrame(*page->session->cabinet());
        }
        ++page->frames;
        page->input.beginFrame(page->session->events());
    }
    if (picture != nullptr) {
        page->lastPicture = picture;
        page->screen->present(page->options->picture(picture, shownOver(*page->session),
                                                     page->session->choice().presentation));
        page->screen->setTitle(page->options->title(*page->session));
    }
    page->pacing.presented(now, now);
}

void startTimerIfNoTicks(void*) {
    if (page->ticks == 0) {
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, kTimerTickMs);
    }
}

// The page's own options, taken out of the command line before the desktop's reader sees it.
struct PageOptions {
    long holdAt = -1;  // --hold N
    int game = 0;      // --game N; 0: watch from the recording's start
};

// The desktop's command line, given by page.js, less the page's own options. False when it
// is wrong (told on the page).
bool readPageOptions(int argc, char** argv, CommandLine& line, PageOptions& own) {
    std::vector<const char*> args(argv, argv + argc);
    for (std::size_t i = 1; i + 1 < args.size();) {
        const std::string option = args[i];
        long value = 0;
        if (option != "--hold" && option != "--game") {
            ++i;
            continue;
        }
        if (!parseWholeNumberText(args[i + 1], value) || (option == "--game" && value < 1)) {
            page_status(
                ("The page's options are wrong: " + option + " takes a whole number").c_str());
            return false;
        }
        if (option == "--hold") {
            own.holdAt = value;
        } else {
            own.game = static_cast<int>(value);
        }
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    }
    std::string error;
    if (parseCommandLine(static_cast<int>(args.size()), args.data(), line, error) !=
        CommandLineResult::Run) {
        std::fprintf(stderr, "arcwing: %s\n", error.c_str());
        page_status(("The page's options are wrong: " + error).c_str());
        return false;
    }
    return true;
}

// Watching from the beginning of the recording's game N, as its claims place it. False with
// the reason when the recording claims no such game.
bool watchFromGame(int game, WatchChoice& watch) {
    std::ifstream file(watch.script.path);
    const RunClaims claims = readClaims(file);
    GameMark began, ended;
    if (!claimedGame(claims, game, began, ended)) {
        watch.error =
            "The recording holds no game " + std::to_string(game) + " from beginning to end.";
        return false;
    }
    watch.startFrame = began.frame;
    return true;
}

// The pictures and sounds from the page's data, the game started with the page's sound.
std::unique_ptr<GameState> startPageGame() {
    if (!enterDataDir("arcwing", runningProgramPlaces("/data", "")) ||
        !reportUnreadableAssets("arcwing")) {
        page_status("The game's pictures and sounds did not load.");
        return nullptr;
    }
    auto game = std::make_unique<GameState>();
    StartupOptions startup;
    startup.offscreenCanvas = true;
    startup.presentFrames = false;
    startup.audioBuffer = kWebAudioBuffer;
    if (startUp(*game, startup) != 0) {
        page_status("The game could not start (see the browser's console).");
        return nullptr;
    }
    return game;
}

}  // namespace

extern "C" {

// The page's options button: the options screen, when the title is shown (1), else 0.
EMSCRIPTEN_KEEPALIVE int arcwing_open_options() {
    return page != nullptr && page->options &&
                   page->options->openOptions(*page->session, page->input)
               ? 1
               : 0;
}

// For the page's tests: where the game is, as one line of JSON: the page's own figures, the
// game's frame as arcwing-replay dumps it, and the checkpoints passed while watching.
EMSCRIPTEN_KEEPALIVE const char* arcwing_status() {
    if (page == nullptr || !page->session) {
        return "{}";
    }
    const GameState& game = *page->game;
    ArcadeSession& session = *page->session;
    // The frame last run, numbered as arcwing-replay numbers the frames it dumps.
    const long frame =
        (session.watcher() ? session.watcher()->frames() : session.cabinet()->frames()) - 1;
    std::string text =
        "{\"frames\":" + std::to_string(page->frames) +
        ",\"options\":" + (page->options && page->options->optionsOpen() ? "true" : "false") +
        ",\"scale\":" + std::to_string(page->shown.scale) + ",\"presentation\":\"" +
        presentationInfo(page->shown.presentation).name +
        "\",\"watchEnded\":" + (page->watchEnded ? "true" : "false") + ",\"checkpoints\":[";
    for (std::size_t i = 0; i < page->checkpoints.size(); ++i) {
        char entry[80];
        std::snprintf(entry, sizeof entry, "%s[%ld,\"%016llx\",\"%016llx\"]", i ? "," : "",
                      page->checkpoints[i].frame,
                      static_cast<unsigned long long>(page->checkpoints[i].state),
                      static_cast<unsigned long long>(page->checkpoints[i].screen));
        text += entry;
    }
    text += "],\"gameEnds\":[";
    for (std::size_t i = 0; i < page->gameEnds.size(); ++i) {
        char entry[64];
        std::snprintf(entry, sizeof entry, "%s[%ld,\"%016llx\"]", i ? "," : "",
                      page->gameEnds[i].first,
                      static_cast<unsigned long long>(page->gameEnds[i].second));
        text += entry;
    }
    text += "],\"game\":" + dumpFrame(game, frame) + "}";
    page->status = std::move(text);
    return page->status.c_str();
}

// For the page's online table (online.js), as one line of JSON: the run's recording, its last
// game over (which of the recording's games, its score, its initials once the table has them),
// whether initials are being entered, and this browser's own high-score table. "{}" while
// watching.
EMSCRIPTEN_KEEPALIVE const char* arcwing_arcade() {
    if (page == nullptr || !page->session || page->session->cabinet() == nullptr) {
        return "{}";
    }
    const Cabinet& cabinet = *page->session->cabinet();
    const RunRecorder& recorder = cabinet.recorder();
    const FinishedGame& last = cabinet.lastGameOver();
    std::string text =
        "{\"recording\":" +
        jsonQuoted(recorder.fileName().empty() ? ""
                                               : recorder.folder() + "/" + recorder.fileName()) +
        ",\"lastGame\":{\"game\":" + std::to_string(last.game) +
        ",\"score\":" + std::to_string(last.score) +
        ",\"endFrame\":" + std::to_string(last.endFrame) +
        ",\"awaitingInitials\":" + (last.awaitingInitials ? "true" : "false") +
        ",\"initials\":" + jsonQuoted(last.initials) +
        "},\"enteringInitials\":" + (cabinet.enteringInitials() ? "true" : "false") +
        ",\"table\":[";
    const std::vector<ScoreEntry>& entries = cabinet.table().entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        text += (i ? ",{\"initials\":" : "{\"initials\":") + jsonQuoted(entries[i].initials) +
                ",\"score\":" + std::to_string(entries[i].score) +
                ",\"date\":" + jsonQuoted(entries[i].date) + "}";
    }
    text += "]}";
    page->arcade = std::move(text);
    return page->arcade.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
    CommandLine line;
    PageOptions pageOptions;
    if (!readPageOptions(argc, argv, line, pageOptions)) {
        return 2;
    }
    const StartingSettings start = loadStartingSettings(line);
    WatchChoice watch;
    if (readRecordingToWatch(line, watch) != 0 ||
        (watch.watching && pageOptions.game > 0 && !watchFromGame(pageOptions.game, watch))) {
        page_status(watch.error.c_str());
        return 2;
    }
    std::unique_ptr<GameState> game = startPageGame();
    if (!game) {
        return 1;
    }
    page = new Page(std::move(game), start.settings.bindings);
    page->holdAt = pageOptions.holdAt;
    page->session = std::make_unique<ArcadeSession>(
        *page->game, *page, start, SessionRules{/*fullscreenToggles=*/false, /*closeEnds=*/false});
    if (!page->session->show()) {
        page_status("The game's picture could not be shown (see the browser's console).");
        return 1;
    }
    page->options = std::make_unique<PauseAndOptions>(page->game->media.canvas.screen, start,
                                                      page->game->media);
    if (std::string problem; !page->options->load(problem)) {
        page_status(problem.c_str());
        return 1;
    }
    if (watch.watching) {
        page->checkpoints.reserve(kMaxCheckpoints);
    } else {
        page->gameEnds.reserve(kMaxCheckpoints);
    }
    const bool watching = watch.watching;
    page->session->begin(std::move(watch), line, std::time(nullptr), ARCWING_VERSION);
    if (watching) {
        page_status("Watching a recording.");
    } else {
        page_set_replays_folder(replaysDirectory().c_str());
        page_status("Ready: 5 inserts a coin, 1 starts.");
    }
    page_files_changed();
    // The browser calls tick once per display refresh from here on.
    emscripten_async_call(startTimerIfNoTicks, nullptr, kFirstTickWaitMs);
    emscripten_set_main_loop(tick, 0, 1);
    return 0;
}
