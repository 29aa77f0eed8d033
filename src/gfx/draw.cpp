// The copy helpers: all drawing of the game ends here.
#include "gfx/draw.h"

namespace arcwing {

void setColourKey(SDL_Surface* image) {
    if (image == nullptr) {
        return;
    }
    // The key is a pixel value, so it has to be mapped through this image's own format.
    const Uint32 key = SDL_MapRGB(image->format, kColourKey.r, kColourKey.g, kColourKey.b);
    sdl::setColorKey(image, key);
}

void drawImage(Canvas& canvas, SDL_Surface* image, int sx, int sy, int dx, int dy, int w, int h) {
    // Sizes are tested before the casts below, because a negative width would wrap in Uint16 (-1
    // would become 65535). An empty size or a null picture draws nothing.
    if (!canvas.copyPixels || image == nullptr || canvas.screen == nullptr || w <= 0 || h <= 0) {
        return;
    }
    SDL_Rect source{static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(w),
                    static_cast<Uint16>(h)};
    SDL_Rect target{static_cast<Sint16>(dx), static_cast<Sint16>(dy), static_cast<Uint16>(w),
                    static_cast<Uint16>(h)};
    // SDL takes the size from the source rectangle and may write the clipped result into the
    // target; both are locals, so the caller's values stay as they were.
    SDL_BlitSurface(image, &source, canvas.screen, &target);
}

void drawFrame(Canvas& canvas, SDL_Surface* image, int n, int h, int dx, int dy) {
    // Cell 3 of a strip with 20-row cells starts at row 60. A null image has width 0, so drawImage
    // returns at once.
    drawImage(canvas, image, 0, n * h, dx, dy, imageWidth(image), h);
}

void drawWhole(Canvas& canvas, SDL_Surface* image, int dx, int dy) {
    drawImage(canvas, image, 0, 0, dx, dy, imageWidth(image), imageHeight(image));
}

void fillRect(Canvas& canvas, int x, int y, int w, int h, Rgb colour) {
    if (!canvas.copyPixels || canvas.screen == nullptr || w <= 0 || h <= 0) {
        return;
    }
    SDL_Rect rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                  static_cast<Uint16>(h)};
    SDL_FillRect(canvas.screen, &rect,
                 SDL_MapRGB(canvas.screen->format, colour.r, colour.g, colour.b));
}

void fillScreen(Canvas& canvas, Rgb colour) {
    // The screen must be tested before the fill, since its format is read to map the colour.
    if (!canvas.copyPixels || canvas.screen == nullptr) {
        return;
    }
    SDL_FillRect(canvas.screen, nullptr,
                 SDL_MapRGB(canvas.screen->format, colour.r, colour.g, colour.b));
}

}  // namespace arcwing
