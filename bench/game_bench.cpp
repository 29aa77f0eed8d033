// The whole game as a player meets it: headless frames per second over the autopilot's game
// (its recorded presses replayed, so the autopilot's own thinking is not timed), with and
// without the pixel copies; the start-up to the first title frame; and a stage load.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "record/input_script.h"
#include "shell/assets.h"
#include "shell/game_loop.h"
#include "shell/game_state.h"
#include "shell/startup.h"

namespace arcwing {
namespace {

// The autopilot's game is back on the title by frame 4391.
constexpr long kWholeGameFrames = 4450;

std::vector<ScriptEvent> autopilotGame() {
    std::ifstream file(ARCWING_REPLAY_DIR "/autopilot.input");
    return parseInputScript(file).events;
}

// The game brought up headlessly, as the runner does; shut down when it goes.
class Headless {
  public:
    explicit Headless(bool present = false) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        StartupOptions options;
        options.presentFrames = present;
        ready_ = chdir(ARCWING_ASSET_DIR) == 0 && startUp(*game, options) == 0;
    }
    ~Headless() {
        releaseMedia(game->media);
        Mix_CloseAudio();
        SDL_Quit();
    }
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;
    bool ready() const { return ready_; }
    std::unique_ptr<GameState> game = std::make_unique<GameState>();

  private:
    bool ready_ = false;
};

void wholeGame(benchmark::State& state, bool copyPixels, bool present) {
    const std::vector<ScriptEvent> script = autopilotGame();
    if (script.empty()) {
        state.SkipWithError("tests/data/replays/autopilot.input is missing");
        return;
    }
    double seconds = 0;
    long frames = 0;
    for (auto _ : state) {
        Headless headless(present);
        if (!headless.ready()) {
            state.SkipWithError("the game could not start headlessly");
            return;
        }
        GameState& game = *headless.game;
        game.media.canvas.copyPixels = copyPixels;
        std::size_t next = 0;
        const auto start = std::chrono::steady_clock::now();
        for (long frame = 0; frame < kWholeGameFrames; ++frame) {
            for (; next < script.size() && script[next].frame <= frame; ++next) {
                if (script[next].down) {
                    buttonDown(game.input, script[next].button);
                } else {
                    buttonUp(game.input, script[next].button);
                }
            }
            runFrame(game);
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        seconds += took.count();
        frames += kWholeGameFrames;
    }
    state.counters["frames_per_second"] = static_cast<double>(frames) / seconds;
    state.counters["times_real_time"] = static_cast<double>(frames) / seconds / 60.0;
}

void BM_WholeGameDrawn(benchmark::State& state) {
    wholeGame(state, true, false);
}
void BM_WholeGameLogicOnly(benchmark::State& state) {
    wholeGame(state, false, false);
}
void BM_WholeGamePresented(benchmark::State& state) {
    wholeGame(state, true, true);
}
BENCHMARK(BM_WholeGameDrawn)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeGameLogicOnly)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeGamePresented)->UseManualTime()->Unit(benchmark::kMillisecond);

// From nothing to the first title frame on the screen: SDL, the display and the mixer, every
// fixed picture and sound, the title picture, and one frame of the title screen presented.
void BM_StartUp(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            Headless headless(true);
            if (!headless.ready()) {
                state.SkipWithError("the game could not start headlessly");
                return;
            }
            runFrame(*headless.game);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            state.SetIterationTime(took.count());
        }
    }
}
BENCHMARK(BM_StartUp)
    ->Name("BM_StartUpToFirstTitleFrame")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One stage-load frame: the loading picture, the stage's scenery slices and pictures read
// from disk and readied for the screen.
void BM_StageLoad(benchmark::State& state) {
    Headless headless(true);
    if (!headless.ready()) {
        state.SkipWithError("the game could not start headlessly");
        return;
    }
    GameState& game = *headless.game;
    const int stage = static_cast<int>(state.range(0));
    for (auto _ : state) {
        game.stage = stage;
        game.mode = GameMode::StageLoad;
        runFrame(game);
    }
}
BENCHMARK(BM_StageLoad)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace arcwing
