// The one record that owns the whole game: every pool, the ship, the boss, the loaded
// pictures and sounds, the shell's counters and the input.
#pragma once

#include <array>
#include <cstdint>

#include "boss/boss.h"
#include "bullet/bullet_pool.h"
#include "effects/effects.h"
#include "enemy/attachment.h"
#include "enemy/enemy.h"
#include "player/ship.h"
#include "player/weapons.h"
#include "shell/input.h"
#include "shell/media.h"
#include "shell/pool.h"

namespace arcwing {

enum class GameMode : std::int32_t { Title = 0, Play = 1, GameOver = 2, StageLoad = 3 };

constexpr const char* modeName(GameMode mode) {
    switch (mode) {
        case GameMode::Title:
            return "Title";
        case GameMode::Play:
            return "Play";
        case GameMode::GameOver:
            return "GameOver";
        case GameMode::StageLoad:
            return "StageLoad";
    }
    return "Unknown";
}

inline constexpr int kMaxCredits = 9;
inline constexpr int kMaxVolume = 110;
inline constexpr int kStartVolume = 60;
inline constexpr int kRespawnFrames = 16;
inline constexpr int kGameOverFramesFromTitle = 175;
inline constexpr int kGameOverFramesFromPlay = 150;

struct GameState {
    Media media;  // pictures, sounds and the screen: not part of the game's state

    PlayerShip ship;
    Ring<PlayerShot, kShotSlots> shots;  // the cursor is the shot cursor
    std::array<Missile, kMissileSlots> missiles{};
    std::array<Blast, kBlastSlots> blasts{};  // blast i belongs to missile i
    Ring<Enemy, kEnemySlots> enemies;
    Ring<Attachment, kAttachmentSlots> attachments;
    BulletPool bullets;
    Ring<Spark, kSparkSlots> sparks;
    Ring<Explosion, kExplosionSlots> explosions;
    Ring<Rubble, kRubbleSlots> rubble;
    Boss boss;
    std::array<BossPart, kBossPartSlots> parts{};

    // Shell counters.
    GameMode mode = GameMode::Title;
    std::int32_t credits = 0;    // 0..9
    std::int32_t stage = 0;      // 1 or 2 once a game starts
    std::int32_t stageTick = 0;  // frames of the stage's script phase
    std::int32_t paused = 0;
    std::int32_t turnedControls = 0;
    std::int32_t scrollOffset = 0;  // columns of the left slice scrolled off, 0..204, even
    std::int32_t sliceIndex = 0;    // scenery slice at the left edge
    std::int32_t continueActive = 0;
    std::int32_t continueDigit = 9;
    std::int32_t continueFrames = 0;
    std::int32_t playerDown = 0;
    std::int32_t respawnTimer = kRespawnFrames;
    std::int32_t gameOverTimer = kGameOverFramesFromTitle;
    std::int32_t bossDefeated = 0;
    std::int32_t stageEndFrames = 0;
    std::int32_t bossActive = 0;
    std::int32_t shieldFrame = 0;        // shield animation cell, 0..5
    std::int32_t bombLock = 0;           // a bomb is still alive
    std::int32_t volume = kStartVolume;  // master volume, 0..110 in steps of 10
    std::int32_t quitRequested = 0;      // set by the title frame; ends the loop

    InputState input;

    GameState() { ship.reset(kShipCells); }
};

}  // namespace arcwing
