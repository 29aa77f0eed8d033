// How the game's 320 x 240 picture reaches the window: upright (a quarter turn
// counter-clockwise, so the ship flies up a portrait window and every word reads the right
// way up), upright the other way (for a monitor turned clockwise), or wide as drawn. One pass
// turns the picture and turns its 16-bit pixels into the window's 32-bit ones through a table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

struct SDL_PixelFormat;

namespace arcwing {

enum class Presentation : int { Upright, UprightOther, Wide };
inline constexpr int kPresentationCount = 3;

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

// Every 16-bit pixel value's 32-bit counterpart in the window's format.
class ColourLookup {
  public:
    ColourLookup() = default;
    ColourLookup(const SDL_PixelFormat& from, const SDL_PixelFormat& to);
    std::uint32_t operator[](std::uint16_t pixel) const { return (*table_)[pixel]; }
    const std::uint32_t* data() const { return table_->data(); }
    bool empty() const { return table_ == nullptr; }

  private:
    std::shared_ptr<const std::array<std::uint32_t, 65536>> table_;
};

// A picture in memory: pitch is in pixels.
template <typename Pixel>
struct PixelView {
    Pixel* pixels = nullptr;
    int w = 0, h = 0, pitch = 0;
};

// Copies source into target, turned for the presentation, each pixel looked up and drawn as a
// scale x scale square. target must be presentedSize(p, source) x scale large.
void presentPicture(Presentation p, PixelView<const std::uint16_t> source,
                    PixelView<std::uint32_t> target, const ColourLookup& colours, int scale = 1);

}  // namespace arcwing
