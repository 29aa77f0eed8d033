// File writers for the asset tree.
#include "writers.h"

#include <SDL.h>
#include <png.h>

#include <cstdio>

#include "os/os.h"

namespace out {

// Turns finished pixels and samples into BMP, PNG and WAV files on disk. The public savers report
// failure by returning false, and each path first goes through makeParents, since opening a file
// does not create its folders. Both PNG savers only arrange their arguments and share one libpng
// routine, while the WAV is built whole in memory from little-endian helpers and written in one
// go. For "bg/s1/a.png" the folder made is "bg/s1"; a bare name or a file directly under "/" needs
// none.
bool makeParents(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ||
           arcwing::makeFolders(path.substr(0, slash), 0755).empty();
}

bool saveBmp(const std::string& path, const art::Image& img) {
    if (!makeParents(path))
        return false;
    // With red in the highest of the three bytes, a little-endian machine stores a pixel as blue,
    // green, red, the order the loop below writes.
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, img.w, img.h, 24, 0x00FF0000, 0x0000FF00,
                                          0x000000FF, 0);
    if (!s)
        return false;
    SDL_LockSurface(s);
    auto* base = static_cast<std::uint8_t*>(s->pixels);
    for (int y = 0; y < img.h; ++y) {
        // Step by pitch, not by w * 3: SDL may pad rows, so 205 pixels take 615 bytes but a row
        // can span 616.
        std::uint8_t* row = base + y * s->pitch;
        for (int x = 0; x < s->pitch; ++x) row[x] = 0;  // padding stays zero
        for (int x = 0; x < img.w; ++x) {
            art::Rgb c = img.get(x, y);
            row[x * 3 + 0] = c.b;
            row[x * 3 + 1] = c.g;
            row[x * 3 + 2] = c.r;
        }
    }
    SDL_UnlockSurface(s);
    bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

namespace {

// Writes 8-bit rows of RGB (3 channels) or RGBA (4 channels), at the strongest compression.
bool writePng(const std::string& path, int w, int h, int channels,
              const std::vector<std::uint8_t>& pixels) {
    if (!makeParents(path))
        return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    // With no error handlers given, libpng reports a failure in the calls below by jumping back
    // here, so this must be set before them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(w) * static_cast<std::size_t>(channels);
    for (int y = 0; y < h; ++y) {
        png_write_row(png, pixels.data() + static_cast<std::size_t>(y) * stride);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only on closing, so a full disk can first show here.
    return std::fclose(f) == 0;
}

}  // namespace

bool savePng(const std::string& path, const art::Image& img) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(img.px.size() * 3);
    for (const art::Rgb& c : img.px) {
        pixels.insert(pixels.end(), {c.r, c.g, c.b});
    }
    return writePng(path, img.w, img.h, 3, pixels);
}

// The buffer must hold w * h * 4 bytes, top row first with no padding.
bool savePngRgba(const std::string& path, int w, int h, const std::vector<std::uint8_t>& rgba) {
    return writePng(path, w, h, 4, rgba);
}

namespace {
void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
// Low half first: 44100 (0xAC44) becomes 44 AC 00 00.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void tag(std::vector<std::uint8_t>& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
}
}  // namespace

bool saveWav(const std::string& path, const std::vector<std::int16_t>& samples) {
    if (!makeParents(path))
        return false;
    // The rate must equal kRate in sound.cpp, or sounds play at the wrong pitch and length.
    const std::uint32_t rate = 22050, dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> b;
    tag(b, "RIFF");
    // Counts what follows this field: 4 bytes of "WAVE", 24 of format chunk, 8 of data header,
    // then the samples. 1102 samples give 2204 + 36 = 2240.
    put32(b, 36 + dataBytes);
    tag(b, "WAVE");
    tag(b, "fmt ");
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, rate);
    put32(b, rate * 2);  // bytes per second
    put16(b, 2);         // bytes per frame
    put16(b, 16);        // bits per sample
    tag(b, "data");
    put32(b, dataBytes);
    for (std::int16_t s : samples) put16(b, static_cast<std::uint16_t>(s));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // Close first, so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

}  // namespace out
