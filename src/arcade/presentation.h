// How the game's 320 x 240 picture reaches the window: upright (a quarter turn
// counter-clockwise, so the ship flies up a portrait window and every word reads the right
// way up), upright the other way (for a monitor turned clockwise), or wide as drawn. The
// 16-bit picture's pixels become 32-bit ones through a table (SDL's own conversion of 16-bit
// pixels rounds some greens differently from the game's screenshots), and the renderer turns
// and scales it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

struct SDL_PixelFormat;

namespace arcwing {

enum class Presentation : int { Upright, UprightOther, Wide };
inline constexpr int kPresentationCount = 3;

// How the player wants the picture shown: its turn, its size, fullscreen and vsync.
struct ScreenChoice {
    Presentation presentation = Presentation::Upright;
    int scale = 0;  // 0: the largest that fits the display
    bool fullscreen = false;
    // Presents wait for the display's refresh and the game is paced by it; off: a 60 Hz
    // clock paces the game and presents do not wait (for displays whose vsync is broken).
    bool vsync = true;
};

struct PresentationInfo {
    Presentation presentation;
    const char* name;         // in the settings file and on the command line
    bool portrait;            // the window is taller than wide
    const char* description;  // for --help and the settings file's comments
};

inline constexpr std::array<PresentationInfo, kPresentationCount> kPresentations{{
    {Presentation::Upright, "upright", true, "portrait, turned a quarter counter-clockwise"},
    {Presentation::UprightOther, "upright-other", true, "portrait, turned the other way"},
    {Presentation::Wide, "wide", false, "landscape, the picture as the handheld drew it"},
}};

constexpr const PresentationInfo& presentationInfo(Presentation p) {
    return kPresentations[static_cast<int>(p)];
}

// The next one in the F10 cycle.
constexpr Presentation nextPresentation(Presentation p) {
    return static_cast<Presentation>((static_cast<int>(p) + 1) % kPresentationCount);
}

// Looks a name up; false when there is no such presentation.
bool presentationFromName(std::string_view name, Presentation& out);

// Width and height of the presented picture for a source picture of w x h pixels.
struct Size {
    int w = 0, h = 0;
};
constexpr Size presentedSize(Presentation p, Size source) {
    return presentationInfo(p).portrait ? Size{source.h, source.w} : source;
}

// Every 16-bit pixel value's 32-bit counterpart in another format, as SDL_GetRGB reads it.
class ColourLookup {
  public:
    ColourLookup() = default;
    ColourLookup(const SDL_PixelFormat& from, const SDL_PixelFormat& to);
    std::uint32_t operator[](std::uint16_t pixel) const { return (*table_)[pixel]; }
    const std::uint32_t* data() const { return table_->data(); }
    bool empty() const { return table_ == nullptr; }
    // A row of n pixels converted: RGB565 into R, G, B, A bytes (the renderer's texture) by
    // arithmetic, eight pixels at a time where the processor can; any other pair by the table.
    void convertRow(const std::uint16_t* in, std::uint32_t* out, int n) const;

  private:
    std::shared_ptr<const std::array<std::uint32_t, 65536>> table_;
    bool rgb565ToRgba_ = false;
};

// How the renderer draws the picture for a presentation: the unturned picture, scale times
// its size, drawn into the rectangle x, y, w, h and turned about its centre by angle degrees
// clockwise (as SDL_RenderCopyEx takes them), so that the turned picture covers the presented
// size times scale from left, top.
struct RendererCopy {
    double angle = 0;
    double x = 0, y = 0, w = 0, h = 0;
};
constexpr RendererCopy rendererCopy(Presentation p, Size source, int scale, int left, int top) {
    const Size shown = presentedSize(p, source);
    const double w = static_cast<double>(source.w) * scale;
    const double h = static_cast<double>(source.h) * scale;
    const double x = left + (static_cast<double>(shown.w) * scale - w) / 2;
    const double y = top + (static_cast<double>(shown.h) * scale - h) / 2;
    const double angle = p == Presentation::Upright        ? -90
                         : p == Presentation::UprightOther ? 90
                                                           : 0;
    return {angle, x, y, w, h};
}

}  // namespace arcwing
