// The ship's weapons: volleys of three shots, bombs of four missiles, and the blasts the
// missiles burst into.
#pragma once

#include <cstdint>

namespace arcwing {

struct GameState;

inline constexpr int kShotSlots = 30;
inline constexpr int kMissileSlots = 4;
inline constexpr int kBlastSlots = 4;
inline constexpr int kVolleyShots = 3;
inline constexpr int kBlastLife = 40;       // frames a blast damages what it covers
inline constexpr int kBlastFrames = 6;      // animation steps of the blast picture
inline constexpr int kBlastCentre = 320;    // tenths of a pixel from the picture's corner
inline constexpr int kBlastHalfSize = 260;  // half the damage box, tenths of a pixel

struct PlayerShot {
    std::uint8_t active = 0;
    std::int32_t vx = 0, vy = 0;  // tenths of a pixel per frame
    std::int32_t x = 0, y = 0;    // top-left, tenths of a pixel

    void launch(int isActive, int velX, int velY, int posX, int posY);
    void update();
    void clear() { *this = PlayerShot{}; }
};

struct Missile {
    std::uint8_t active = 0;
    std::int32_t vx = 0, vy = 0;
    std::int32_t x = 0, y = 0;
    std::int32_t cell = 0;  // picture: 0 rising, 1 level, 2 falling

    void launch(int isActive, int pictureCell, int velX, int velY, int posX, int posY);
    void update();
    void clear() { *this = Missile{}; }
};

struct Blast {
    std::int32_t x = 0, y = 0;                          // top-left of the picture
    std::int32_t centreOffsetX = 0, centreOffsetY = 0;  // centre from the top-left
    std::int32_t halfWidth = 0, halfHeight = 0;         // half size of the damage box
    std::int32_t timer = 0;       // frames of life left; free while 0 or below
    std::int32_t frameCount = 0;  // animation modulus
    std::int32_t frame = 0;

    void start(int posX, int posY);
    void tick();
    int nextFrame();
    int centreX() const { return x + centreOffsetX; }
    int centreY() const { return y + centreOffsetY; }
};

// Play frame: blasts, missiles and shots, in that order.
void drawWeapons(GameState& game);

// Update step: every shot, then every missile, one frame of flight.
void moveShotsAndMissiles(GameState& game);

// Update step, last: a volley when a fire button is pressed or auto-repeats.
void fireStep(GameState& game);

// Update step, after firing: a bomb when a bomb button is held and the lock allows it,
// then the release of the lock once every missile and blast is gone.
void bombStep(GameState& game);

}  // namespace arcwing
