// The turning, converting copy of the game's picture into the window.
#include "platform/presentation.h"

#include <SDL.h>

#include <cstring>

namespace arcwing {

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
    for (std::uint32_t pixel = 0; pixel < table->size(); ++pixel) {
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(pixel, &from, &r, &g, &b);
        (*table)[pixel] = SDL_MapRGB(&to, r, g, b);
    }
    table_ = std::move(table);
}

namespace {

// Where each presented row starts in the source and how the source is walked along it and
// from one row to the next, in pixels.
struct SourceWalk {
    const std::uint16_t* start;
    int alongRow, nextRow;
    int rows, columns;
};

SourceWalk walkFor(Presentation p, const PixelView<const std::uint16_t>& s) {
    switch (p) {
        case Presentation::Upright:
            // The source's right edge is the top row, read from the source's top down.
            return {s.pixels + (s.w - 1), s.pitch, -1, s.w, s.h};
        case Presentation::UprightOther:
            // The source's left edge is the top row, read from the source's bottom up.
            return {s.pixels + (s.h - 1) * s.pitch, -s.pitch, 1, s.w, s.h};
        case Presentation::Wide:
            break;
    }
    return {s.pixels, 1, s.pitch, s.h, s.w};
}

// One presented row at scale 1: the loop every frame runs 240 or 320 times, four pixels a
// step.
inline void copyRow(const std::uint16_t* in, int step, std::uint32_t* out, int count,
                    const std::uint32_t* colours) {
    int x = 0;
    for (; x + 4 <= count; x += 4, in += 4 * step) {
        out[x] = colours[in[0]];
        out[x + 1] = colours[in[step]];
        out[x + 2] = colours[in[2 * step]];
        out[x + 3] = colours[in[3 * step]];
    }
    for (; x < count; ++x, in += step) out[x] = colours[*in];
}

}  // namespace

void presentPicture(Presentation p, PixelView<const std::uint16_t> source,
                    PixelView<std::uint32_t> target, const ColourLookup& colours, int scale) {
    const SourceWalk walk = walkFor(p, source);
    if (scale <= 1) {
        for (int row = 0; row < walk.rows; ++row) {
            copyRow(walk.start + row * walk.nextRow, walk.alongRow,
                    target.pixels + row * target.pitch, walk.columns, colours.data());
        }
        return;
    }
    const std::size_t rowBytes = sizeof(std::uint32_t) * walk.columns * scale;
    for (int row = 0; row < walk.rows; ++row) {
        const std::uint16_t* in = walk.start + row * walk.nextRow;
        std::uint32_t* first = target.pixels + row * scale * target.pitch;
        std::uint32_t* out = first;
        for (int x = 0; x < walk.columns; ++x, in += walk.alongRow) {
            const std::uint32_t colour = colours[*in];
            for (int i = 0; i < scale; ++i) *out++ = colour;
        }
        for (int i = 1; i < scale; ++i) std::memcpy(first + i * target.pitch, first, rowBytes);
    }
}

}  // namespace arcwing
