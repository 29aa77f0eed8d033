// The game's window: the 320 x 240 picture the game draws on, its colours copied into a
// 32-bit texture and drawn by SDL's renderer turned, scaled by a whole number and centred on
// black for the presentation, the display and fullscreen.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "arcade/presentation.h"
#include "arcade/screen_fit.h"

namespace arcwing {

// Whether SDL's video driver shows nothing a player can see: SDL falls back to drawing off
// screen when it reaches no display, and a game played there would go on unseen. Such a
// driver is fine only when it was asked for by name (SDL_VIDEODRIVER, as tests do).
bool windowlessVideoDriver(const char* driver, const char* asked);

class DesktopScreen {
  public:
    // picture: the 16-bit picture the game draws on; display: the desktop's size, read
    // before the first window opens.
    DesktopScreen(SDL_Surface* picture, Size display) : picture_(picture), display_(display) {}
    ~DesktopScreen() { close(); }
    DesktopScreen(const DesktopScreen&) = delete;
    DesktopScreen& operator=(const DesktopScreen&) = delete;

    // Opens or reshapes the window; false with SDL's reason on standard error. Fullscreen
    // takes the desktop as it is, without changing the display's mode; a change of vsync is
    // asked of the renderer (vsync() says whether it took).
    bool open(const ScreenChoice& choice);

    // Closes the window (before SDL itself is shut down).
    void close();

    // Shows the game's picture.
    void present() { present(picture_); }
    // Shows another picture of the same size and pixel format (a screen drawn around the
    // game: the attract mode, the high-score table); any other is not shown.
    void present(const SDL_Surface* picture) {
        upload(picture);
        show();
    }

    // The two halves of present: upload takes a new picture into the texture (same rules as
    // present), show draws the texture into the window and presents it, waiting for the
    // display's refresh when vsync is on. With vsync the loop shows on every refresh and
    // uploads only when a game frame has run.
    void upload(const SDL_Surface* picture);
    // tag, 0 or more: the window's top-left pixel carries it as its colour (red, green, blue
    // as a 24-bit number), so a compositor measuring the pacing can tell which game frame each
    // committed picture shows (bench/display-pacing.sh). Negative: the picture as it is.
    void show(std::int64_t tag = -1);

    // The refresh rate SDL reports for the display the window is on (whole hertz), 0 when
    // unknown.
    int refreshRate() const;
    // The renderer waits for the display's refresh when it presents.
    bool vsync() const { return vsync_; }

    const ScreenChoice& choice() const { return choice_; }
    // The window's size in pixels (on a high-density display, more than its size in points).
    Size windowSize() const;
    // The whole-number scale the picture was last shown at.
    int scale() const { return scale_; }
    // The largest whole-number scale a window of the presentation fits the display at.
    int largestScale() const;
    // The window's title; asked of the window only when it changes.
    void setTitle(const char* title);

  private:
    SDL_Surface* picture_;
    Size display_;
    ScreenChoice choice_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;  // 32-bit, the picture's size, unturned
    ColourLookup colours_;
    int scale_ = 1;
    bool vsync_ = false;
    std::string title_ = "Arcwing";
};

// The desktop's size as SDL sees it once its video is up; 0 x 0 when unknown.
Size displaySize();

}  // namespace arcwing
