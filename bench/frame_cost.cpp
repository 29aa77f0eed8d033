// arcwing-frame-cost: the heaviest frames of the game, one at a time, for counting their
// instructions under callgrind (valgrind --tool=callgrind --instr-atstart=no). Each measured
// frame is bracketed by callgrind's zero and dump requests, so every dump holds exactly one
// whole frame (runFrame: drawing, logic and, with --present, the flip of the screen; with
// --presentation, the desktop game's own presenting: the picture's colours copied into a
// 32-bit texture, then drawn turned by SDL's renderer and shown). Outside valgrind the
// requests do nothing and the program prints the wall-clock time of the frames.
//
// usage: arcwing-frame-cost stage1-pattern1|stage2-pattern4 [--present]
//                           [--presentation upright|upright-other|wide] [--frames N]
//   stage1-pattern1: the stage-1 boss at rest in its first pattern with all its guns and
//                    pods alive (hit points topped up between frames), fire held.
//   stage2-pattern4: the stage-2 boss in its first final pattern (every turret gone), fire
//                    held, and the enemy bullet ring kept full (850 bullets) between frames.
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "desktop/desktop_screen.h"
#include "shell/assets.h"
#include "shell/game_loop.h"
#include "shell/game_state.h"
#include "shell/startup.h"

namespace arcwing {
namespace {

// Shielded and stocked, so the ship is never lost while its frames are measured.
void keepShipFlying(GameState& game) {
    game.ship.shieldOn = 1;
    game.ship.shieldTimer = 90;
    game.ship.lives = 3;
}

// Every free bullet slot gets a slow bullet somewhere on the right of the screen.
void fillBulletRing(GameState& game) {
    for (int i = 0; i < kBulletSlots; ++i) {
        EnemyBullet& b = game.bullets.slots[i];
        if (!b.active) {
            b.active = 1;
            b.kind = i % kBulletKinds;
            b.x = 1200 + (i * 37) % 1900;
            b.y = 100 + (i * 53) % 2200;
            b.vx = -1 - i % 3;
            b.vy = (i % 5) - 2;
        }
    }
}

int activeBullets(const GameState& game) {
    int n = 0;
    for (const EnemyBullet& b : game.bullets.slots) n += b.active ? 1 : 0;
    return n;
}

}  // namespace
}  // namespace arcwing

int main(int argc, char** argv) {
    using namespace arcwing;
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: arcwing-frame-cost stage1-pattern1|stage2-pattern4 [--present] "
                     "[--presentation upright|upright-other|wide] [--frames N]\n");
        return 2;
    }
    const std::string scenario = argv[1];
    const int stage = scenario == "stage1-pattern1" ? 1 : scenario == "stage2-pattern4" ? 2 : 0;
    bool present = false;
    bool desktop = false;
    Presentation presentation = Presentation::Upright;
    int frames = 60;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--present") == 0) {
            present = true;
        } else if (std::strcmp(argv[i], "--presentation") == 0 && i + 1 < argc) {
            desktop = true;
            if (!presentationFromName(argv[++i], presentation)) {
                std::fprintf(stderr, "arcwing-frame-cost: unknown presentation %s\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "arcwing-frame-cost: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (stage == 0 || chdir(ARCWING_ASSET_DIR) != 0 ||
        !reportUnreadableAssets("arcwing-frame-cost")) {
        return 2;
    }
    // SDL's dummy display (its software renderer) unless told otherwise: under a virtual X
    // display, SDL_VIDEODRIVER=x11 measures the window players get, drawn by Mesa's GL.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto game = std::make_unique<GameState>();
    StartupOptions options;
    options.presentFrames = present && !desktop;
    options.offscreenCanvas = desktop;
    if (startUp(*game, options) != 0) {
        return 2;
    }
    // The desktop's window at scale 1: a larger window is SDL scaling the picture afterwards,
    // on the graphics card where there is one.
    DesktopScreen screen(game->media.canvas.screen, displaySize());
    if (desktop && !screen.open({presentation, 1, false, false})) {
        return 2;
    }

    // The stage loads, then its boss arrives and flies in to its resting place.
    game->stage = stage;
    game->mode = GameMode::StageLoad;
    runFrame(*game);
    game->stageTick = (stage == 1 ? kStage1BossTick : kStage2BossTick) - 1;
    buttonDown(game->input, ButtonFire);
    std::array<int, kBossPartSlots> partHitPoints{};
    for (int guard = 0; guard < 2000 && game->boss.movePhase != 2; ++guard) {
        keepShipFlying(*game);
        runFrame(*game);
        if (game->bossActive && partHitPoints[0] == 0) {
            for (int i = 0; i < kBossPartSlots; ++i) partHitPoints[i] = game->parts[i].hitPoints;
        }
        for (int i = 0; i < kBossPartSlots; ++i) {
            if (game->parts[i].hitPoints > 0)
                game->parts[i].hitPoints = partHitPoints[i];
        }
    }
    if (game->boss.movePhase != 2) {
        std::fprintf(stderr, "arcwing-frame-cost: the boss never came to rest\n");
        return 1;
    }
    const int maxLife = game->boss.maxLife;
    if (stage == 2) {
        for (BossPart& part : game->parts) part.clear();
        game->boss.enterFinalPattern();
    }

    double worst = 0, total = 0;
    int parts = 0, bullets = 0, pattern = 0;
    CALLGRIND_START_INSTRUMENTATION;
    for (int f = 0; f < frames; ++f) {
        keepShipFlying(*game);
        game->boss.life = maxLife;
        if (stage == 1) {
            for (int i = 0; i < kBossPartSlots; ++i) {
                if (game->parts[i].hitPoints > 0)
                    game->parts[i].hitPoints = partHitPoints[i];
            }
        } else {
            fillBulletRing(*game);
        }
        pattern = game->boss.pattern;
        parts = 0;
        for (const BossPart& part : game->parts) parts += part.hitPoints > 0 ? 1 : 0;
        bullets = activeBullets(*game);
        const auto start = std::chrono::steady_clock::now();
        CALLGRIND_ZERO_STATS;
        runFrame(*game);
        if (desktop) {
            screen.present();
        }
        CALLGRIND_DUMP_STATS_AT("one frame");
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        worst = std::max(worst, took.count());
        total += took.count();
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf(
        "%s%s%s: %d frames, pattern %d, %d parts, %d bullets before the last frame; "
        "mean %.1f us, worst %.1f us\n",
        scenario.c_str(), present ? " (presented)" : "",
        desktop ? (std::string(" (") + presentationInfo(presentation).name + ")").c_str() : "",
        frames, pattern, parts, bullets, total / frames, worst);
    releaseMedia(game->media);
    if (desktop) {
        SDL_FreeSurface(game->media.canvas.screen);
    }
    Mix_CloseAudio();
    SDL_Quit();
    return 0;
}
