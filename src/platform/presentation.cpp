// Presentations by name, and the 16-bit pixels' 32-bit colours.
#include "platform/presentation.h"

#include <SDL.h>

namespace arcwing {

// The match is exact, including case, and out is left unchanged when nothing matches.
bool presentationFromName(std::string_view name, Presentation& out) {
    for (const PresentationInfo& info : kPresentations) {
        if (name == info.name) {
            out = info.presentation;
            return true;
        }
    }
    return false;
}

ColourLookup::ColourLookup(const SDL_PixelFormat& from, const SDL_PixelFormat& to) {
    auto table = std::make_shared<std::array<std::uint32_t, 65536>>();
    // The counter is wider than 16 bits because it must reach 65536 to end the loop.
    for (std::uint32_t pixel = 0; pixel < table->size(); ++pixel) {
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(pixel, &from, &r, &g, &b);
        (*table)[pixel] = SDL_MapRGB(&to, r, g, b);
    }
    // Stored as const once filled, so copies of the lookup can share one table.
    table_ = std::move(table);
}

}  // namespace arcwing
