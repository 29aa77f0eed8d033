// Presentations by name, and the 16-bit pixels' 32-bit colours.
#include "arcade/presentation.h"

#include <SDL_pixels.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    rgb565ToRgba_ = from.format == SDL_PIXELFORMAT_RGB565 && to.format == SDL_PIXELFORMAT_ABGR8888;
}

void ColourLookup::convertRow(const std::uint16_t* in, std::uint32_t* out, int n) const {
    if (!rgb565ToRgba_) {
        const std::uint32_t* colours = table_->data();
        for (int x = 0; x < n; ++x) out[x] = colours[in[x]];
        return;
    }
    int x = 0;
#ifdef __SSE2__
    // Eight pixels at a time, the same arithmetic as below in 16-bit lanes.
    const __m128i fiveBits = _mm_set1_epi16(0x1F), sixBits = _mm_set1_epi16(0x3F);
    const __m128i stretch5 = _mm_set1_epi16(1053), stretch6 = _mm_set1_epi16(259);
    const __m128i three = _mm_set1_epi16(3), opaque = _mm_set1_epi16(static_cast<short>(0xFF00));
    for (; x + 8 <= n; x += 8) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i r = _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(pixels, 11), stretch5), 7);
        const __m128i g = _mm_srli_epi16(
            _mm_add_epi16(
                _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(pixels, 5), sixBits), stretch6),
                three),
            6);
        const __m128i b =
            _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(pixels, fiveBits), stretch5), 7);
        const __m128i low = _mm_or_si128(_mm_slli_epi16(g, 8), r);  // red, green
        const __m128i high = _mm_or_si128(b, opaque);               // blue, opaque
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi16(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), _mm_unpackhi_epi16(low, high));
    }
#endif
    // Each channel stretched to 0..255 as SDL_GetRGB does, rounding down: 5 bits times
    // 255 / 31 (v * 1053 >> 7), 6 bits times 255 / 63 ((v * 259 + 3) >> 6), so white stays
    // white and green stays full green. Every step fits in 16 bits.
    for (; x < n; ++x) {
        const std::uint16_t pixel = in[x];
        const auto r =
            static_cast<std::uint16_t>(static_cast<std::uint16_t>(pixel >> 11) * 1053u >> 7);
        const auto g = static_cast<std::uint16_t>(
            (static_cast<std::uint16_t>((pixel >> 5) & 0x3F) * 259u + 3u) >> 6);
        const auto b =
            static_cast<std::uint16_t>(static_cast<std::uint16_t>(pixel & 0x1F) * 1053u >> 7);
        const auto low = static_cast<std::uint16_t>(g << 8 | r);    // red, green
        const auto high = static_cast<std::uint16_t>(0xFF00u | b);  // blue, opaque
        out[x] = static_cast<std::uint32_t>(high) << 16 | low;
    }
}

}  // namespace arcwing
