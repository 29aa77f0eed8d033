// A game put straight into a boss phase, for the boss tests.
#pragma once

#include <memory>

#include "boss/boss.h"
#include "shell/game_state.h"

namespace arcwing::testing {

// A game on the given stage whose boss has just arrived, still off screen.
inline std::unique_ptr<GameState> gameWithArrivingBoss(int stage) {
    auto game = std::make_unique<GameState>();
    game->mode = GameMode::Play;
    game->stage = stage;
    game->stageTick = stage == 1 ? kStage1BossTick : kStage2BossTick;
    bossAppearance(*game);
    return game;
}

// The same boss moved on until it rests at the start of its figure-eight.
inline std::unique_ptr<GameState> gameWithBossAtRest(int stage) {
    auto game = gameWithArrivingBoss(stage);
    while (game->boss.movePhase != 2) {
        game->boss.move(game->attachments);
    }
    for (BossPart& part : game->parts) {
        if (part.hitPoints > 0) {
            part.follow(game->boss.x, game->boss.y);
        }
    }
    return game;
}

// How many bullets were fired since the cursor stood at `before` (fewer than a full ring).
inline int bulletsFiredSince(const GameState& game, int before) {
    return (game.bullets.cursor - before + kBulletSlots) % kBulletSlots;
}

}  // namespace arcwing::testing
