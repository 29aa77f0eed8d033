// Writing pictures and sounds to disk: BMP through SDL, PNG through libpng,
// WAV by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

namespace out {

// Creates the folders leading to `path` (its last component is a file name).
bool makeParents(const std::string& path);
bool saveBmp(const std::string& path, const art::Image& img);
bool savePng(const std::string& path, const art::Image& img);
// Straight (not premultiplied) RGBA, 4 bytes a pixel, rows top to bottom.
bool savePngRgba(const std::string& path, int w, int h, const std::vector<std::uint8_t>& rgba);
// Mono, 22050 Hz, signed 16-bit little-endian PCM.
bool saveWav(const std::string& path, const std::vector<std::int16_t>& samples);

}  // namespace out
