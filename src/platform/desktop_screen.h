// The game's window: the 320 x 240 picture the game draws on, and the 32-bit window it is
// presented in, turned, scaled and placed for the presentation, the display and fullscreen.
#pragma once

#include <SDL.h>

#include <array>

#include "platform/presentation.h"
#include "platform/screen_fit.h"

namespace arcwing {

struct ScreenChoice {
    Presentation presentation = Presentation::Upright;
    int scale = 0;  // 0: the largest that fits the display
    bool fullscreen = false;
};

class DesktopScreen {
  public:
    // picture: the 16-bit picture the game draws on; display: the desktop's size, read
    // before the first window opens.
    DesktopScreen(SDL_Surface* picture, Size display) : picture_(picture), display_(display) {}

    // Opens or reshapes the window; false with SDL's reason on standard error.
    bool open(const ScreenChoice& choice);

    // Shows the game's picture.
    void present() { present(picture_); }
    // Shows another picture of the same size and pixel format (a screen drawn around the
    // game: the attract mode, the high-score table); any other is not shown.
    void present(const SDL_Surface* picture);

    const ScreenChoice& choice() const { return choice_; }
    Size windowSize() const { return window_ ? Size{window_->w, window_->h} : Size{}; }
    int scale() const { return scale_; }

  private:
    SDL_Surface* picture_;
    Size display_;
    ScreenChoice choice_;
    SDL_Surface* window_ = nullptr;
    ColourLookup colours_;
    std::array<Uint32, 3> coloursFor_{};  // the window's masks the lookup was made for
    Placement placement_;
    int scale_ = 1;
};

// The desktop's size as SDL sees it before any window is open; 0 x 0 when unknown.
Size displaySize();

}  // namespace arcwing
