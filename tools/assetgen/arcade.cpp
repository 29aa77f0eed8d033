// The pictures of the screens around the game: the high-score table, the initials entry and
// the attract mode's "insert coin". Like every caption of the game they are drawn a quarter
// turn clockwise, to be read with the picture turned upright.
#include <string>

#include "assets.h"
#include "font.h"

using namespace art;

namespace {

// The characters of the glyph strips, in cell order; the front-end indexes them the same way.
const char kGlyphs[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ.-:!";

// One line of text turned for reading, centred in a cell `across` x `along` (turned sizes).
Image turnedCell(const std::string& text, const TextStyle& st, int across, int along) {
    Image upright(along, across);
    drawText(upright, (along - textWidth(text, st)) / 2, (across - textHeight(st)) / 2, text, st);
    return turnClockwise(upright);
}

// Every glyph in a cell of its own, stacked down the picture (along the reader's line).
Image glyphStrip(const TextStyle& st, int across, int along) {
    const int count = static_cast<int>(sizeof kGlyphs) - 1;
    Image strip(across, along * count);
    for (int i = 0; i < count; ++i) {
        strip.blit(turnedCell(std::string(1, kGlyphs[i]), st, across, along), 0, i * along);
    }
    return strip;
}

TextStyle style(int scale, Rgb top, Rgb bottom) {
    TextStyle st;
    st.font = FontSize::Normal5x7;
    st.scale = scale;
    st.top = top;
    st.bottom = bottom;
    st.spacing = 1;
    return st;
}

// A caption the width of its text, turned.
Image turnedCaption(const std::string& text, const TextStyle& st) {
    return turnedCell(text, st, textHeight(st) + 2, textWidth(text, st) + 4);
}

// A dark night behind the table and the entry: the title's sky with the sea at the reader's
// bottom (the screen's left), dimmed so text reads on it, and a faint frame.
Image backdrop() {
    Image img(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const double t = x / 319.0;
            Rgb sky = mix(rgb(34, 18, 44), rgb(4, 6, 20), t);
            const double q = t + (bayer(x, y) - 0.5) * 0.05;
            if (q < 0.08)
                sky = mix(rgb(8, 22, 40), rgb(16, 34, 54), q / 0.08);
            if (hashUnit(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 11u) <
                0.004 * t)
                sky = rgb(170, 170, 210);
            img.set(x, y, sky);
        }
    const Rgb rim = rgb(60, 80, 140);
    for (int x = 4; x < 316; ++x) {
        img.set(x, 4, rim);
        img.set(x, 235, rim);
    }
    for (int y = 4; y < 236; ++y) {
        img.set(4, y, rim);
        img.set(315, y, rim);
    }
    return img;
}

}  // namespace

void drawArcadePictures(Pictures& pics) {
    // Small glyphs: cells 9 across, 7 along; a gold set marks the newest entry.
    pics.push_back({"arcade/glyphs.bmp",
                    glyphStrip(style(1, rgb(255, 255, 255), rgb(150, 210, 255)), 9, 7), 9, 7});
    pics.push_back({"arcade/glyphs-gold.bmp",
                    glyphStrip(style(1, rgb(255, 250, 170), rgb(255, 150, 40)), 9, 7), 9, 7});
    // Large glyphs for the initials being entered: cells 18 across, 14 along.
    pics.push_back({"arcade/glyphs-large.bmp",
                    glyphStrip(style(2, rgb(255, 250, 170), rgb(255, 140, 40)), 18, 14), 18, 14});
    pics.push_back({"arcade/high-scores.bmp",
                    turnedCaption("HIGH SCORES", style(2, rgb(255, 250, 170), rgb(255, 120, 40))),
                    0, 0});
    pics.push_back(
        {"arcade/new-high-score.bmp",
         turnedCaption("NEW HIGH SCORE!", style(2, rgb(255, 255, 255), rgb(120, 255, 160))), 0, 0});
    pics.push_back({"arcade/insert-coin.bmp",
                    turnedCaption("INSERT COIN", style(2, rgb(255, 255, 255), rgb(255, 210, 90))),
                    0, 0});
    pics.push_back({"arcade/backdrop.png", backdrop(), 0, 0});
}
