// PNG screenshots through libpng.
#include "png_writer.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace arcwing {
namespace {

// Turns an SDL surface into an RGB picture and writes it to disk with libpng. savePng unpacks the
// pixels into a tight three-byte buffer, turns it if asked, enlarges it, and hands the result to
// this function. Each stage works on plain rows without padding, so width and height must be
// swapped together with the buffer when the picture is turned. Errors travel back as text, and an
// empty string means success.
std::string writeRgbPng(const std::string& path, int w, int h,
                        const std::vector<png_byte>& pixels) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return "cannot write " + path;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error in any later call by jumping back to this setjmp, which then takes
    // the cleanup branch. The null tests come first because png_jmpbuf needs a valid structure.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return "cannot encode " + path;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        png_write_row(png, &pixels[static_cast<std::size_t>(y) * w * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still holds, so a full disk may show up as late as this.
    return std::fclose(file) == 0 ? std::string() : "cannot finish " + path;
}

}  // namespace

std::string savePng(SDL_Surface* surface, const std::string& path, int scale, bool upright) {
    if (surface == nullptr) {
        return "there is no screen to save";
    }
    const int width = surface->w;
    const int height = surface->h;
    std::vector<png_byte> rgb(static_cast<std::size_t>(width) * height * 3);
    // Surfaces that need locking, such as RLE-encoded ones, have valid pixels only between lock
    // and unlock.
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    const SDL_PixelFormat* format = surface->format;
    const int bpp = format->BytesPerPixel;
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by pitch, which is in bytes and may be larger than width times pixel
        // size because of padding.
        const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < width; ++x) {
            Uint32 pixel = 0;
            const Uint8* p = row + x * bpp;
            // Fetches the raw pixel value by its size in bytes; SDL_GetRGB below turns it into
            // colour through the surface's palette or channel masks.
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
            Uint8* out = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            SDL_GetRGB(pixel, surface->format, &out[0], &out[1], &out[2]);
        }
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (upright) {
        // A quarter turn counter-clockwise, as the desktop game's upright window shows the
        // picture: the screen's right edge becomes the top row.
        std::vector<png_byte> turned(rgb.size());
        // Here y and x are positions in the turned picture, which is width rows high and height
        // columns wide. On a 4 x 3 screen the turned top-left pixel comes from column 3 of row 0,
        // byte offset 9.
        for (int y = 0; y < width; ++y) {
            for (int x = 0; x < height; ++x) {
                const std::size_t from =
                    (static_cast<std::size_t>(x) * width + (width - 1 - y)) * 3;
                std::copy(&rgb[from], &rgb[from] + 3,
                          &turned[(static_cast<std::size_t>(y) * height + x) * 3]);
            }
        }
        rgb.swap(turned);
    }
    const int w = upright ? height : width;
    const int h = upright ? width : height;
    // Each screen pixel becomes a scale x scale block, as the desktop window shows it.
    const std::size_t stride = static_cast<std::size_t>(w) * scale * 3;
    std::vector<png_byte> scaled(stride * h * scale);
    // Integer division repeats rows: at scale 2, output rows 0 and 1 both read source row 0.
    for (int y = 0; y < h * scale; ++y) {
        const png_byte* source = &rgb[static_cast<std::size_t>(y / scale) * w * 3];
        png_byte* row = &scaled[static_cast<std::size_t>(y) * stride];
        for (std::size_t x = 0; x < stride / 3; ++x) {
            // Evaluated left to right, so the division picks the pixel before the multiplication
            // gives its byte: x = 5 at scale 2 is pixel 2, byte 6.
            const png_byte* pixel = source + x / static_cast<std::size_t>(scale) * 3;
            std::copy(pixel, pixel + 3, row + x * 3);
        }
    }
    return writeRgbPng(path, w * scale, h * scale, scaled);
}

}  // namespace arcwing
