// Pictures painted so that every pixel tells which cell of its sheet it came from, and a
// screen to draw them on: the colour found at a drawing position names the cell drawn there.
// This lets tests check source rectangles without any real artwork.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "shell/game_state.h"

namespace arcwing::testing {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

inline SurfacePtr makeSurface(int width, int height) {
    return SurfacePtr(SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0x00ff0000u,
                                           0x0000ff00u, 0x000000ffu, 0));
}

inline std::uint32_t& pixelAt(SDL_Surface* surface, int x, int y) {
    auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
    return reinterpret_cast<std::uint32_t*>(row)[x];
}

// columns x rows cells of cellWidth x cellHeight; a pixel of cell (column, row) is coloured
// (column + 1, row + 1, 7), never the transparent colour.
inline SurfacePtr makeSheet(int columns, int rows, int cellWidth, int cellHeight) {
    SurfacePtr sheet = makeSurface(columns * cellWidth, rows * cellHeight);
    for (int y = 0; y < sheet->h; ++y) {
        for (int x = 0; x < sheet->w; ++x) {
            const auto column = static_cast<std::uint32_t>(x / cellWidth + 1);
            const auto row = static_cast<std::uint32_t>(y / cellHeight + 1);
            pixelAt(sheet.get(), x, y) = (column << 16) | (row << 8) | 7u;
        }
    }
    return sheet;
}

struct Cell {
    int column, row;  // -1, -1 where nothing was drawn
    bool operator==(const Cell& other) const { return column == other.column && row == other.row; }
};
inline constexpr Cell kNothing{-1, -1};
inline void PrintTo(const Cell& cell, std::ostream* out) {
    *out << "cell(" << cell.column << ", " << cell.row << ")";
}

// A game drawing onto a real (off-screen) surface, with painted sheets for its pictures.
struct DrawnGame {
    std::unique_ptr<GameState> game = std::make_unique<GameState>();
    SurfacePtr screen = makeSurface(kScreenWidth, kScreenHeight);
    std::vector<SurfacePtr> sheets;

    DrawnGame() {
        game->media.canvas.screen = screen.get();
        game->media.canvas.copyPixels = true;
    }

    void paint(Image image, int columns, int rows, int cellWidth, int cellHeight) {
        sheets.push_back(makeSheet(columns, rows, cellWidth, cellHeight));
        game->media.images[static_cast<int>(image)] = sheets.back().get();
    }

    void blank() { SDL_FillRect(screen.get(), nullptr, 0); }

    Cell cellAt(int x, int y) {
        const std::uint32_t pixel = pixelAt(screen.get(), x, y);
        if (pixel == 0) {
            return kNothing;
        }
        return {static_cast<int>((pixel >> 16) & 0xffu) - 1,
                static_cast<int>((pixel >> 8) & 0xffu) - 1};
    }
};

}  // namespace arcwing::testing
