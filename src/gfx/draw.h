// Pictures on the screen: the colour key, the tenths-to-pixels helpers and the few copy
// helpers every picture of the game goes through.
#pragma once

#include <cstdint>

#include "shell/sdl_compat.h"

namespace arcwing {

inline constexpr int kScreenWidth = 320;   // pixels
inline constexpr int kScreenHeight = 240;  // pixels
inline constexpr int kFieldWidth = 3200;   // tenths of a pixel
inline constexpr int kFieldHeight = 2400;  // tenths of a pixel

struct Rgb {
    std::uint8_t r, g, b;
};

// Every sprite is drawn with this colour transparent; the title and the scenery are opaque.
inline constexpr Rgb kColourKey{254, 102, 254};

// Tenths of a pixel to whole pixels, truncating toward zero (-15 gives -1, -5 gives 0).
constexpr int toPixels(int tenths) {
    return tenths / 10;
}

// How many times b can be taken from a; 0 whenever a < b, negative a included.
constexpr int divideDown(int a, int b) {
    return a >= b ? a / b : 0;
}

// One frame of straight flight for a shot, missile or bullet: it moves by its velocity and is
// gone (inactive, back at the origin) once it is outside the field. On the border it lives.
template <typename Object>
void flyStraight(Object& object) {
    object.x += object.vx;
    object.y += object.vy;
    if (object.x < 0 || object.x > kFieldWidth || object.y < 0 || object.y > kFieldHeight) {
        object.active = 0;
        object.x = 0;
        object.y = 0;
    }
}

// Where pictures go. A headless run may skip the pixel copies while every draw pass still
// does its bookkeeping (animation steps, flash marks), so the game evolves the same way.
struct Canvas {
    SDL_Surface* screen = nullptr;
    bool copyPixels = true;
};

void setColourKey(SDL_Surface* image);

// Copies the source rectangle (sx, sy, w, h) of image to (dx, dy) on the screen, clipped by SDL.
void drawImage(Canvas& canvas, SDL_Surface* image, int sx, int sy, int dx, int dy, int w, int h);

// Cell n of a vertical strip of cells h rows high, at the picture's full width.
void drawFrame(Canvas& canvas, SDL_Surface* image, int n, int h, int dx, int dy);

// The whole picture.
void drawWhole(Canvas& canvas, SDL_Surface* image, int dx, int dy);

// Fills a rectangle of the screen with a colour mapped through the screen's format.
void fillRect(Canvas& canvas, int x, int y, int w, int h, Rgb colour);

// Fills the whole screen.
void fillScreen(Canvas& canvas, Rgb colour);

inline int imageWidth(const SDL_Surface* image) {
    return image ? image->w : 0;
}
inline int imageHeight(const SDL_Surface* image) {
    return image ? image->h : 0;
}

}  // namespace arcwing
