// Opening the window and presenting the picture.
#include "platform/desktop_screen.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gfx/draw.h"

namespace arcwing {
namespace {

// Opens a 32-bit window and draws the game's 16-bit picture into it. open settles the window size,
// the placement, the scale and the colour lookup, and present reuses them for each frame without
// working them out again. Until a window has been opened, present does nothing. open may be called
// again to change the presentation, scale or fullscreen state.
constexpr Size kPictureSize{kScreenWidth, kScreenHeight};

// Compares the colour masks alone; when they agree, a lookup made earlier for the window can be
// kept.
bool sameFormat(const SDL_PixelFormat& a, const std::array<Uint32, 3>& masks) {
    return a.Rmask == masks[0] && a.Gmask == masks[1] && a.Bmask == masks[2];
}

}  // namespace

Size displaySize() {
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    // A zero size stands for an unknown display, which open checks before it relies on display_.
    return info ? Size{info->current_w, info->current_h} : Size{};
}

bool DesktopScreen::open(const ScreenChoice& choice) {
    const Size picture = presentedSize(choice.presentation, kPictureSize);
    const bool knownDisplay = display_.w > 0 && display_.h > 0;
    // An unknown display never counts as fitting, so fullscreen then takes the second branch,
    // though SDL_FULLSCREEN is still requested below.
    const bool fits = knownDisplay && picture.w <= display_.w && picture.h <= display_.h;
    Size mode = picture;
    if (choice.fullscreen && fits) {
        // The whole display, drawn by us: whole-number pixels centred on black.
        mode = display_;
        placement_ = placeFullscreen(picture, display_);
        scale_ = placement_.scale;
        // The picture is already enlarged by placement_.scale here, so scaling by sdl12-compat as
        // well would enlarge it twice. The last argument replaces a value left by an earlier open.
        setenv("SDL12COMPAT_WINDOW_SCALING", "1", 1);
    } else {
        // A window the picture's size, scaled up by SDL with the nearest pixel.
        placement_ = Placement{};
        // An explicit scale wins; otherwise the display decides, and 3 is used when its size is
        // unknown.
        scale_ = choice.scale > 0 ? choice.scale
                 : knownDisplay   ? fitScale(picture, usableArea(display_))
                                  : 3;
        setenv("SDL12COMPAT_WINDOW_SCALING", std::to_string(scale_).c_str(), 1);
    }
    // present reads the picture as 16-bit values, so any other pixel size is refused before a
    // window is opened.
    if (picture_ == nullptr || picture_->format->BytesPerPixel != 2) {
        std::fprintf(stderr, "arcwing: the game's picture is not a 16-bit one\n");
        return false;
    }
    const Uint32 flags = SDL_SWSURFACE | (choice.fullscreen ? SDL_FULLSCREEN : 0);
    SDL_Surface* window = SDL_SetVideoMode(mode.w, mode.h, 32, flags);
    if (window == nullptr || window->format->BytesPerPixel != 4) {
        std::fprintf(stderr, "arcwing: cannot open a %d x %d window: %s\n", mode.w, mode.h,
                     SDL_GetError());
        return false;
    }
    window_ = window;
    choice_ = choice;
    // Made once for the window's format, never while a frame is presented.
    const SDL_PixelFormat& to = *window_->format;
    if (colours_.empty() || !sameFormat(to, coloursFor_)) {
        colours_ = ColourLookup(*picture_->format, to);
        coloursFor_ = {to.Rmask, to.Gmask, to.Bmask};
    }
    SDL_FillRect(window_, nullptr, SDL_MapRGB(window_->format, 0, 0, 0));
    return true;
}

void DesktopScreen::present(const SDL_Surface* picture) {
    if (window_ == nullptr || picture == nullptr || picture_ == nullptr) {
        return;
    }
    const SDL_PixelFormat& made = *picture_->format;
    const SDL_PixelFormat& given = *picture->format;
    // The lookup was built from picture_'s format and the placement from its size, so a picture
    // that differs in either cannot be drawn with them.
    if (picture->w != picture_->w || picture->h != picture_->h ||
        given.BytesPerPixel != made.BytesPerPixel || given.Rmask != made.Rmask ||
        given.Gmask != made.Gmask || given.Bmask != made.Bmask) {
        return;
    }
    if (SDL_MUSTLOCK(window_) && SDL_LockSurface(window_) != 0) {
        return;
    }
    // SDL gives the pitch in bytes, and a row may be longer than its visible pixels. Dividing by 4
    // gives the step in 32-bit pixels: 7680 bytes are 1920 pixels.
    const int pitch = window_->pitch / 4;
    PixelView<std::uint32_t> target{static_cast<std::uint32_t*>(window_->pixels), window_->w,
                                    window_->h, pitch};
    // Moves the start to the picture's top left corner: with a pitch of 1920, x 160 and y 60 skip
    // 60 * 1920 + 160 = 115360 pixels.
    target.pixels += placement_.y * pitch + placement_.x;
    const PixelView<const std::uint16_t> source{static_cast<const std::uint16_t*>(picture->pixels),
                                                picture->w, picture->h, picture->pitch / 2};
    presentPicture(choice_.presentation, source, target, colours_, placement_.scale);
    // The surface has to be unlocked before SDL_Flip shows it.
    if (SDL_MUSTLOCK(window_)) {
        SDL_UnlockSurface(window_);
    }
    SDL_Flip(window_);
}

}  // namespace arcwing
