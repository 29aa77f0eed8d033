// How large the picture is shown: the window opens at the largest whole-number scale that fits
// the display, and fullscreen shows whole-number-scaled pixels centred on black, never stretched
// or blurred.
#pragma once

#include <algorithm>

#include "arcade/presentation.h"

namespace arcwing {

inline constexpr int kMaxScale = 16;

// The part of the display a window may take: panels and the window's own title bar take a
// strip of about a twelfth of its height.
constexpr Size usableArea(Size display) {
    return {display.w, display.h - display.h / 12};
}

// The largest whole-number scale at which picture fits area; at least 1.
constexpr int fitScale(Size picture, Size area) {
    if (picture.w <= 0 || picture.h <= 0) {
        return 1;
    }
    return std::clamp(std::min(area.w / picture.w, area.h / picture.h), 1, kMaxScale);
}

// Where the scaled picture sits on a fullscreen display.
struct Placement {
    int scale = 1;
    int x = 0, y = 0;  // pixels from the display's top left corner
};

constexpr Placement placeFullscreen(Size picture, Size display) {
    const int scale = fitScale(picture, display);
    return {scale, std::max(0, (display.w - picture.w * scale) / 2),
            std::max(0, (display.h - picture.h * scale) / 2)};
}

}  // namespace arcwing
