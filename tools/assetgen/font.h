// Two small bitmap fonts of our own (5 x 7 and 3 x 5) and text rendering.
#pragma once

#include <string>

#include "canvas.h"

namespace art {

enum class FontSize { Small3x5, Normal5x7 };

struct TextStyle {
    FontSize font = FontSize::Normal5x7;
    int scale = 1;    // each font pixel becomes scale x scale pixels
    Rgb top, bottom;  // vertical gradient of the letters
    bool outlined = true;
    int spacing = 1;  // font pixels between letters
};

// Width and height of a line of text, outline included.
int textWidth(const std::string& text, const TextStyle& st);
int textHeight(const TextStyle& st);
// Draws one line of text upright with its top-left corner at (x, y) of the image
// (the outline, when on, starts there).
void drawText(Image& img, int x, int y, const std::string& text, const TextStyle& st);
// A keyed picture holding one line of text, upright.
Image renderText(const std::string& text, const TextStyle& st);

}  // namespace art
