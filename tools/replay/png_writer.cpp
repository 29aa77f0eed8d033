// PNG screenshots through libpng.
#include "png_writer.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace arcwing {

std::string savePng(SDL_Surface* surface, const std::string& path, int scale) {
    if (surface == nullptr) {
        return "there is no screen to save";
    }
    const int w = surface->w;
    const int h = surface->h;
    std::vector<png_byte> rgb(static_cast<std::size_t>(w) * h * 3);
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    const SDL_PixelFormat* format = surface->format;
    const int bpp = format->BytesPerPixel;
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < w; ++x) {
            Uint32 pixel = 0;
            const Uint8* p = row + x * bpp;
            switch (bpp) {
                case 1:
                    pixel = *p;
                    break;
                case 2:
                    pixel = *reinterpret_cast<const Uint16*>(p);
                    break;
                case 3:
                    pixel = static_cast<Uint32>(p[0] | p[1] << 8 | p[2] << 16);
                    break;
                default:
                    pixel = *reinterpret_cast<const Uint32*>(p);
                    break;
            }
            Uint8* out = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            SDL_GetRGB(pixel, surface->format, &out[0], &out[1], &out[2]);
        }
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);

    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return "cannot write " + path;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return "cannot encode " + path;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w * scale),
                 static_cast<png_uint_32>(h * scale), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Each screen pixel becomes a scale x scale block, as the desktop window shows it.
    std::vector<png_byte> row(static_cast<std::size_t>(w) * scale * 3);
    for (int y = 0; y < h; ++y) {
        const png_byte* source = &rgb[static_cast<std::size_t>(y) * w * 3];
        for (std::size_t x = 0; x < row.size() / 3; ++x) {
            const png_byte* pixel = source + x / static_cast<std::size_t>(scale) * 3;
            std::copy(pixel, pixel + 3, &row[x * 3]);
        }
        for (int repeat = 0; repeat < scale; ++repeat) {
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 ? std::string() : "cannot finish " + path;
}

}  // namespace arcwing
