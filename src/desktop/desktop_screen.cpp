// Opening the window and presenting the picture.
#include "desktop/desktop_screen.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "gfx/draw.h"

namespace arcwing {
namespace {

constexpr Size kPictureSize{kScreenWidth, kScreenHeight};

// The texture's format: bytes red, green, blue, alpha in memory, which OpenGL takes as it is
// (GL_RGBA, GL_UNSIGNED_BYTE); Mesa stores ARGB8888 only after swapping every pixel's bytes.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ABGR8888;

bool samePictureFormat(const SDL_Surface& a, const SDL_Surface& b) {
    const SDL_PixelFormat& fa = *a.format;
    const SDL_PixelFormat& fb = *b.format;
    return a.w == b.w && a.h == b.h && fa.BytesPerPixel == fb.BytesPerPixel &&
           fa.Rmask == fb.Rmask && fa.Gmask == fb.Gmask && fa.Bmask == fb.Bmask;
}

}  // namespace

bool windowlessVideoDriver(const char* driver, const char* asked) {
    if (driver == nullptr) {
        return true;
    }
    const std::string_view name = driver;
    if (name != "offscreen" && name != "dummy") {
        return false;
    }
    // SDL_VIDEODRIVER may list several drivers, separated by commas.
    const std::string_view list = asked != nullptr ? asked : "";
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        if (list.substr(start, end - start) == name) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

Size displaySize() {
    SDL_DisplayMode mode{};
    return SDL_GetDesktopDisplayMode(0, &mode) == 0 ? Size{mode.w, mode.h} : Size{};
}

void DesktopScreen::close() {
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

bool DesktopScreen::open(const ScreenChoice& choice) {
    const Size picture = presentedSize(choice.presentation, kPictureSize);
    const bool knownDisplay = display_.w > 0 && display_.h > 0;
    // A window the picture's size times a whole number; fullscreen finds its own scale.
    scale_ = choice.fullscreen && knownDisplay ? placeFullscreen(picture, display_).scale
             : choice.scale > 0                ? choice.scale
             : knownDisplay                    ? fitScale(picture, usableArea(display_))
                                               : 3;
    const Size window{picture.w * scale_, picture.h * scale_};
    if (picture_ == nullptr || picture_->format->BytesPerPixel != 2) {
        std::fprintf(stderr, "arcwing: the game's picture is not a 16-bit one\n");
        return false;
    }
    if (window_ == nullptr) {
        // Opened hidden and shown once its renderer is made: a GL renderer makes the window
        // anew, and a window mapped, taken down and mapped again can stay unseen on an X
        // server without a window manager.
        const Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN |
                             (choice.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        window_ = SDL_CreateWindow("Arcwing", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   window.w, window.h, flags);
        if (window_ == nullptr) {
            std::fprintf(stderr, "arcwing: cannot open a %d x %d window: %s\n", window.w, window.h,
                         SDL_GetError());
            return false;
        }
        // Whole-number scales of crisp pixels: the nearest pixel, never a blend.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        // The renderer keeps its vsync for the window's life: F10 and F11 reshape the window,
        // they do not make a new renderer.
        renderer_ = SDL_CreateRenderer(window_, -1, choice.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        if (renderer_ == nullptr) {
            std::fprintf(stderr, "arcwing: cannot draw in the window: %s\n", SDL_GetError());
            return false;
        }
        SDL_RendererInfo info{};
        vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 &&
                 (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        texture_ = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STREAMING,
                                     picture_->w, picture_->h);
        SDL_PixelFormat* format = SDL_AllocFormat(kTextureFormat);
        if (texture_ == nullptr || format == nullptr) {
            std::fprintf(stderr, "arcwing: cannot make the picture's texture: %s\n",
                         SDL_GetError());
            SDL_FreeFormat(format);
            return false;
        }
        // Made once, never while a frame is presented.
        colours_ = ColourLookup(*picture_->format, *format);
        SDL_FreeFormat(format);
        SDL_ShowWindow(window_);
    } else if (choice.fullscreen) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, window.w, window.h);
    }
    if (choice.vsync != choice_.vsync && SDL_RenderSetVSync(renderer_, choice.vsync ? 1 : 0) == 0) {
        SDL_RendererInfo info{};
        vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 &&
                 (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    choice_ = choice;
    return true;
}

int DesktopScreen::largestScale() const {
    const Size picture = presentedSize(choice_.presentation, kPictureSize);
    return display_.w > 0 && display_.h > 0 ? fitScale(picture, usableArea(display_)) : kMaxScale;
}

void DesktopScreen::setTitle(const char* title) {
    if (window_ != nullptr && title_ != title) {
        title_ = title;
        SDL_SetWindowTitle(window_, title);
    }
}

Size DesktopScreen::windowSize() const {
    Size size;
    if (renderer_ == nullptr || SDL_GetRendererOutputSize(renderer_, &size.w, &size.h) != 0) {
        return Size{};
    }
    return size;
}

int DesktopScreen::refreshRate() const {
    SDL_DisplayMode mode{};
    const int display = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) {
        return 0;
    }
    return mode.refresh_rate;
}

void DesktopScreen::upload(const SDL_Surface* picture) {
    if (renderer_ == nullptr || picture == nullptr || picture_ == nullptr ||
        !samePictureFormat(*picture, *picture_)) {
        return;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) {
        return;
    }
    for (int y = 0; y < picture->h; ++y) {
        const auto* in = reinterpret_cast<const std::uint16_t*>(
            static_cast<const std::uint8_t*>(picture->pixels) +
            static_cast<std::ptrdiff_t>(y) * picture->pitch);
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        colours_.convertRow(in, out, picture->w);
    }
    SDL_UnlockTexture(texture_);
}

void DesktopScreen::show(std::int64_t tag) {
    if (renderer_ == nullptr || picture_ == nullptr) {
        return;
    }
    const SDL_Surface* picture = picture_;
    // The largest whole-number scale that fits the window's pixels, centred on black: the
    // window's own scale, or the display's in fullscreen.
    const Size shown = presentedSize(choice_.presentation, {picture->w, picture->h});
    const Size window = windowSize();
    const Placement place = placeFullscreen(shown, window);
    scale_ = place.scale;
    const RendererCopy copy =
        rendererCopy(choice_.presentation, {picture->w, picture->h}, place.scale, place.x, place.y);
    const SDL_FRect target{static_cast<float>(copy.x), static_cast<float>(copy.y),
                           static_cast<float>(copy.w), static_cast<float>(copy.h)};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopyExF(renderer_, texture_, nullptr, &target, copy.angle, nullptr, SDL_FLIP_NONE);
    if (tag >= 0) {
        SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(tag >> 16),
                               static_cast<Uint8>(tag >> 8), static_cast<Uint8>(tag), 255);
        SDL_RenderDrawPoint(renderer_, 0, 0);
    }
    SDL_RenderPresent(renderer_);
}

}  // namespace arcwing
