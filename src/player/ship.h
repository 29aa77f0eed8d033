// The player's ship and score record: position, shield, lives, bombs, score, hit count and
// hit gauge, with the operations the shell, weapons and collisions call.
#pragma once

#include <cstdint>

namespace arcwing {

struct GameState;

inline constexpr int kShipStartX = 400;  // tenths of a pixel
inline constexpr int kShipStartY = 500;
inline constexpr int kShipMinX = -50, kShipMaxX = 2990;
inline constexpr int kShipMinY = -80, kShipMaxY = 2190;
inline constexpr int kShieldFrames = 90;  // the shield is drawn in 91 frames: 90 down to 0
inline constexpr int kHitGaugeMax = 40;
inline constexpr int kShipCells = 6;
// Enemies and bosses aim at the middle of the ship's picture.
inline constexpr int kShipAimOffsetX = 180, kShipAimOffsetY = 150;

struct PlayerShip {
    std::int32_t score = 0;
    std::int32_t lives = 3;
    std::int32_t bombs = 2;
    std::int32_t x = kShipStartX;  // left edge of the picture, tenths of a pixel
    std::int32_t y = kShipStartY;  // top edge of the picture, tenths of a pixel
    std::int32_t hitCount = 0;     // multiplier of shot kills
    std::int32_t hitGauge = 0;     // 0..40, keeps hitCount alive while above 0
    std::int32_t animModulus = 0;  // number of cells of the ship picture
    std::int32_t animFrame = 0;    // cell drawn last
    std::uint8_t shieldOn = 0;     // 1 while the ship cannot be destroyed
    std::int32_t shieldTimer = 0;  // frames of shield left
    std::int32_t decayTick = 0;    // boss phase: steps of the hit count's decay, 0..7
    std::int32_t hitTick = 0;      // counted hits on the boss and its parts, 0..7

    void reset(int modulus);
    void respawn(int keepHitCount);
    void loseLife();
    void moveX(int delta);
    void moveY(int delta);
    int nextAnimFrame();
    void shieldStep();
    void useBomb();
    void addScore(int points) { score += points; }
    void setScore(int value) { score = value; }
    void countKill() { hitCount += 1; }
    void gainGauge(int amount, int countHit);
    void gaugeStep(int bossPhase);
};

// The point enemies and bosses aim at.
inline int shipAimX(const PlayerShip& ship) { return ship.x + kShipAimOffsetX; }
inline int shipAimY(const PlayerShip& ship) { return ship.y + kShipAimOffsetY; }

// True while a contact can destroy the ship: no shield, not down, a ship left.
bool shipOpenToContact(const GameState& game);

// The ship's 8 x 8 vulnerable square in whole pixels, an open rectangle.
struct PixelBox {
    int left, top, right, bottom;
};
PixelBox shipHitBox(const PlayerShip& ship);

// Draws the ship and its shield (play frame), advancing their animations and the shield timer.
void drawShip(GameState& game);

// A fatal contact: burst, bullets cleared, a life lost, the ship down.
void destroyShip(GameState& game);

}  // namespace arcwing
