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
    // display: the desktop's size, read before the first window opens.
    explicit DesktopScreen(Size display) : display_(display) {}

    // Opens or reshapes the window; false with SDL's reason on standard error.
    bool open(const ScreenChoice& choice);

    // Shows the game's picture.
    void present(SDL_Surface* picture);

    const ScreenChoice& choice() const { return choice_; }
    Size windowSize() const { return window_ ? Size{window_->w, window_->h} : Size{}; }
    int scale() const { return scale_; }

  private:
    Size display_;
    ScreenChoice choice_;
    SDL_Surface* window_ = nullptr;
    ColourLookup colours_;
    std::array<Uint32, 3> coloursFrom_{}, coloursTo_{};  // the masks the lookup was made for
    Placement placement_;
    int scale_ = 1;
};

// The desktop's size as SDL sees it before any window is open; 0 x 0 when unknown.
Size displaySize();

}  // namespace arcwing
