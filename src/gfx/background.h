// The scenery: each stage is a long picture cut into 205-pixel slices that scroll from right
// to left, 2 pixels a frame, first thing drawn in every play frame.
#pragma once

#include <array>

namespace arcwing {

struct GameState;

inline constexpr int kSliceWidth = 205;  // pixels
inline constexpr int kScrollStep = 2;    // pixels per frame, the speed of the ground

// The last slice index of a stage; the view keeps scrolling over it once it gets there.
int lastSliceIndex(int stage);

// One copy of the scenery onto the screen: columns [sourceX, sourceX + width) of the slice in
// slot `slot`, placed at screen column screenX. A width of -1 means "to the slice's right
// edge" (the left piece, whose width depends on the picture).
struct SlicePiece {
    int slot, sourceX, width, screenX;
};
struct BackgroundPieces {
    int count = 0;
    std::array<SlicePiece, 3> pieces{};
};

// Two slices are visible while the offset is at most 89, three from 90 on.
BackgroundPieces backgroundPieces(int scrollOffset, int sliceIndex);

// Draws the visible slices, then moves the view on (not while the continue countdown runs).
void drawBackground(GameState& game);

}  // namespace arcwing
