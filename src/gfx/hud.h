// Everything on screen that is not a game object or scenery: the title, loading and
// game-over screens and the play HUD. Numbers are columns of digits, read with the console
// turned on its side.
#pragma once

#include <array>

#include "gfx/draw.h"

namespace arcwing {

struct GameState;

// Where one digit of a number goes: the glyph and its top-left corner on the screen.
struct DigitPlacement {
    int digit, x, y;
};

// The eight score digits, units at the bottom (y 225) up to the ten-millions at y 155.
std::array<DigitPlacement, 8> scoreDigits(int score);

// The hit count's digits (none below 10; two or three from 10 on), topmost first.
struct HitCountDigits {
    int count = 0;
    std::array<DigitPlacement, 3> digits{};
};
HitCountDigits hitCountDigits(int hitCount);

// The hit gauge's fill colour: red when nearly empty, yellow, green when well filled.
Rgb hitGaugeColour(int gauge);

// Height in pixels of the boss life bar: 180 at full life, rounded up.
int bossLifeBarHeight(int life, int maxLife);

void drawTitleScreen(GameState& game);
void drawLoadingScreen(GameState& game);
void drawGameOverScreen(GameState& game);
void drawHud(GameState& game);

}  // namespace arcwing
