// Headless frames per second of the play frame, with and without pixel copies.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "shell/assets.h"
#include "shell/game_loop.h"
#include "shell/game_state.h"
#include "shell/startup.h"

namespace arcwing {
namespace {

// A game in play mode on an empty stage: stage-1 scenery and HUD, no schedule, no boss.
class HeadlessGame {
  public:
    explicit HeadlessGame(bool copyPixels) {
        if (chdir(ARCWING_ASSET_DIR) != 0) {
            return;
        }
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        StartupOptions options;
        options.presentFrames = false;
        ready_ = startUp(*game, options) == 0;
        game->media.canvas.copyPixels = copyPixels;
        game->stage = kEmptyStage;
        game->mode = GameMode::StageLoad;
        runFrame(*game);
    }
    ~HeadlessGame() {
        releaseMedia(game->media);
        Mix_CloseAudio();
        SDL_Quit();
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    bool ready() const { return ready_ && game->mode == GameMode::Play; }
    std::unique_ptr<GameState> game = std::make_unique<GameState>();

  private:
    static constexpr int kEmptyStage = 3;  // a stage number with no schedule and no boss
    bool ready_ = false;
};

void runPlayFrames(benchmark::State& state, bool copyPixels) {
    HeadlessGame headless(copyPixels);
    if (!headless.ready()) {
        state.SkipWithError("the game could not start headlessly");
        return;
    }
    for (auto _ : state) {
        runFrame(*headless.game);
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlayFrameEmptyStage(benchmark::State& state) {
    runPlayFrames(state, true);
}
void BM_PlayFrameEmptyStageLogicOnly(benchmark::State& state) {
    runPlayFrames(state, false);
}

BENCHMARK(BM_PlayFrameEmptyStage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayFrameEmptyStageLogicOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace arcwing

BENCHMARK_MAIN();
