// Short-lived pictures with no contacts of their own: sparks where shots hit, explosions of
// destroyed things, and rubble left on the ground that scrolls away with it.
#pragma once

#include <array>
#include <cstdint>

namespace arcwing {

struct GameState;

inline constexpr int kSparkSlots = 40;
inline constexpr int kExplosionSlots = 35;
inline constexpr int kRubbleSlots = 25;

inline constexpr int kLayerAirborne = 1;
inline constexpr int kLayerGround = 2;

inline constexpr int kExplosionSmall = 1;  // 32 x 32 cells
inline constexpr int kExplosionLarge = 2;  // 64 x 64 cells

struct Spark {
    std::uint8_t active = 0;
    std::int32_t layer = 0;
    std::int32_t x = 0, y = 0;
    std::int32_t frameCount = 0;
    std::int32_t frame = 0;

    void spawn(int sparkLayer, int posX, int posY);
    void step();
};

struct Explosion {
    std::int32_t layer = 0;  // keeps its last value while the slot is free
    std::int32_t size = 0;   // 0 free, 1 small, 2 large
    std::int32_t x = 0, y = 0;
    std::int32_t frameCount = 0;
    std::int32_t frame = 0;

    void spawn(int explosionSize, int explosionLayer, int posX, int posY);
    void step();
    void clear() { *this = Explosion{}; }
};

struct Rubble {
    std::uint8_t active = 0;
    std::int32_t x = 0, y = 0;
    std::int32_t vx = 0, vy = 0;
    std::int32_t cell = 0;

    void spawn(int posX, int posY, int velX, int velY);
    int nextCell();
    void update();
    void clear() { *this = Rubble{}; }
};

// Spawns into the slot at the pool's cursor, then advances the cursor.
void spawnSpark(GameState& game, int layer, int x, int y);
void spawnExplosion(GameState& game, int size, int layer, int x, int y);
void spawnRubble(GameState& game, int x, int y);  // always drifting with the ground

// Play frame: rubble right after the scenery; sparks and explosions of one layer after that
// layer's objects.
void drawRubble(GameState& game);
void drawEffects(GameState& game, int layer);

// Update step: rubble drifts with the ground.
void moveRubble(GameState& game);

}  // namespace arcwing
