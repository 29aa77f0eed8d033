// The game builds against two generations of SDL: SDL 2 for the desktop program, the headless
// runner, the tests and the tools, and SDL 1.2 for the handheld console, which has nothing newer.
// Every SDL, SDL_image and SDL_mixer call the game makes means the same in both, except the
// four wrapped here: switching a picture's colour key on, opening the screen the game draws on,
// showing it, and naming the window.
#pragma once

#include <SDL.h>

namespace arcwing::sdl {

#if SDL_MAJOR_VERSION >= 2

inline int setColorKey(SDL_Surface* picture, Uint32 key) {
    return SDL_SetColorKey(picture, SDL_TRUE, key);
}

// An SDL 2 program presents the picture itself (the desktop program through its renderer), so
// the screen is a 16-bit RGB565 picture of the game's own, as SDL 1.2 makes it. The last one
// opened lives until the program ends, like SDL 1.2's video surface.
inline SDL_Surface* openScreen(int width, int height) {
    struct Held {
        SDL_Surface* screen = nullptr;
        ~Held() { SDL_FreeSurface(screen); }
    };
    static Held held;
    SDL_FreeSurface(held.screen);
    held.screen = SDL_CreateRGBSurface(0, width, height, 16, 0xF800, 0x07E0, 0x001F, 0);
    return held.screen;
}

inline void showScreen(SDL_Surface*) {}

inline void setCaption(const char*) {}

#else

inline int setColorKey(SDL_Surface* picture, Uint32 key) {
    return SDL_SetColorKey(picture, SDL_SRCCOLORKEY, key);
}

inline SDL_Surface* openScreen(int width, int height) {
    return SDL_SetVideoMode(width, height, 16, 0);
}

inline void showScreen(SDL_Surface* screen) {
    SDL_Flip(screen);
}

inline void setCaption(const char* title) {
    SDL_WM_SetCaption(title, title);
}

#endif

}  // namespace arcwing::sdl
