// Everything enemies and bosses shoot: a ring of 850 bullets filled in turn.
#pragma once

#include <array>
#include <cstdint>

namespace arcwing {

struct GameState;

inline constexpr int kBulletSlots = 850;
inline constexpr int kBulletKinds = 8;
inline constexpr int kBulletCell = 6;  // pixels; the hit point is the cell's middle

struct EnemyBullet {
    std::uint8_t active = 0;
    std::int32_t kind = 0;        // picture cell 0..7
    std::int32_t vx = 0, vy = 0;  // tenths of a pixel per frame
    std::int32_t x = 0, y = 0;    // top-left, tenths of a pixel

    void update();
};

struct BulletPool {
    std::array<EnemyBullet, kBulletSlots> slots{};
    std::int32_t cursor = 0;  // the slot the next bullet takes; never reset

    // A bullet with a given velocity, in the slot at the cursor, whatever it held.
    void fire(int kind, int vx, int vy, int x, int y);
    // A bullet from one point toward another at about the given speed.
    void fireAimed(int fromX, int fromY, int toX, int toY, int speed, int kind);
    // One frame of flight for every flying bullet.
    void update();
    // Every bullet gone; the cursor keeps its place.
    void clearAll();
};

// Play frame: every flying bullet.
void drawBullets(GameState& game);

}  // namespace arcwing
