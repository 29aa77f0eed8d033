// How long one play frame takes with the enemy bullet ring full and the player's weapons busy:
// once with the pixel copies skipped (the headless runner's logic-only mode), once drawing
// every picture onto an off-screen surface.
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

// A stage in play with every bullet slot flying in place (so none leaves), fire held and the
// shield kept up so nothing ends the run.
void fillTheScreen(GameState& game) {
    game.mode = GameMode::Play;
    game.stage = 1;
    for (int i = 0; i < kBulletSlots; ++i) {
        game.bullets.fire(i % kBulletKinds, 0, 0, (i * 37) % 3200, (i * 53) % 2400);
    }
    for (int i = 0; i < kSparkSlots; ++i) {
        spawnSpark(game, 1 + i % 2, 100 * i, 1200);
    }
    buttonDown(game.input, ButtonFire);
}

void keepItBusy(GameState& game) {
    game.ship.shieldOn = 1;
    game.ship.shieldTimer = 90;
    game.stageTick = 0;
    if (game.bullets.slots[0].active == 0) {
        fillTheScreen(game);
    }
}

void BM_PlayFrameLogicOnly(benchmark::State& state) {
    auto game = std::make_unique<GameState>();
    game->media.canvas.copyPixels = false;
    fillTheScreen(*game);
    for (auto _ : state) {
        keepItBusy(*game);
        playFrame(*game);
        benchmark::DoNotOptimize(game->bullets.cursor);
    }
}
BENCHMARK(BM_PlayFrameLogicOnly);

void BM_PlayFrameDrawn(benchmark::State& state) {
    if (chdir(ARCWING_ASSET_DIR) != 0 || !findUnreadableAssets().empty()) {
        state.SkipWithError("the generated pictures are missing; build the assets target");
        return;
    }
    // Brought up as the game is, so every picture is in the screen's format (a picture in
    // another format is converted on every copy, which would measure the wrong thing).
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto game = std::make_unique<GameState>();
    StartupOptions options;
    options.presentFrames = false;
    if (startUp(*game, options) != 0) {
        state.SkipWithError("the game could not start headlessly");
        return;
    }
    loadStageMedia(game->media, 1);
    fillTheScreen(*game);
    for (auto _ : state) {
        keepItBusy(*game);
        playFrame(*game);
        benchmark::DoNotOptimize(game->media.canvas.screen->pixels);
    }
    releaseMedia(game->media);
    Mix_CloseAudio();
    SDL_Quit();
}
BENCHMARK(BM_PlayFrameDrawn);

}  // namespace
}  // namespace arcwing
