// Scrolling scenery.
#include "gfx/background.h"

#include "shell/game_state.h"

namespace arcwing {
namespace {

inline constexpr int kTwoSliceLimit = 89;  // beyond it a third slice shows at the right
// Offsets grow by 2 from 0, so 204 is the last one that still shows a column of the 205-pixel left
// slice; at 206 the next slice takes over at offset 0.
inline constexpr int kLastOffset = 204;

}  // namespace

int lastSliceIndex(int stage) {
    return stage == 2 ? 16 : 14;
}

BackgroundPieces backgroundPieces(int o, int i) {
    BackgroundPieces result;
    result.pieces[result.count++] = {i, o, -1, 0};
    if (o <= kTwoSliceLimit) {
        // Ends exactly at the screen's right edge: at offset 50 it starts at column 155 and is 165
        // wide, which makes 320.
        result.pieces[result.count++] = {i + 1, 0, o + kScreenWidth - kSliceWidth, kSliceWidth - o};
    } else {
        result.pieces[result.count++] = {i + 1, 0, kSliceWidth, kSliceWidth - o};
        // At offset 90 this width is 0, which drawImage skips; at 100 it is 10, placed at column
        // 310.
        result.pieces[result.count++] = {i + 2, 0, o - (2 * kSliceWidth - kScreenWidth),
                                         2 * kSliceWidth - o};
    }
    return result;
}

void drawBackground(GameState& game) {
    Canvas& canvas = game.media.canvas;
    const BackgroundPieces view = backgroundPieces(game.scrollOffset, game.sliceIndex);
    for (int k = 0; k < view.count; ++k) {
        const SlicePiece& piece = view.pieces[k];
        SDL_Surface* slice = game.media.backgroundSlots[piece.slot];
        const int width = piece.width < 0 ? imageWidth(slice) - piece.sourceX : piece.width;
        drawImage(canvas, slice, piece.sourceX, 0, piece.screenX, 0, width, imageHeight(slice));
    }

    if (!game.continueActive) {
        game.scrollOffset += kScrollStep;
    }
    if (game.scrollOffset > kLastOffset) {
        game.sliceIndex += 1;
        game.scrollOffset = 0;
    }
    // The offset is already 0 here, so holding the index makes the last slice start over. Slots up
    // to two past the last index are therefore still read.
    if (game.sliceIndex > lastSliceIndex(game.stage)) {
        game.sliceIndex = lastSliceIndex(game.stage);
    }
}

}  // namespace arcwing
