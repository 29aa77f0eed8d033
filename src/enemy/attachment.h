// Animated pictures pinned to a host (some enemies, the stage-2 boss): they follow it,
// animate on their own and are freed with it. Decoration only: no box, no life.
#pragma once

#include <cstdint>

namespace arcwing {

struct GameState;

inline constexpr int kAttachmentSlots = 40;
inline constexpr int kNoAttachment = -1;  // an empty reference to an attachment slot

struct Attachment {
    std::int32_t type = 0;   // 0 free, 1, 2 or 3
    std::int32_t layer = 0;  // 1 drawn with the airborne enemies, 2 drawn by the boss
    std::int32_t offsetX = 0, offsetY = 0;  // from the host position, tenths of a pixel
    std::int32_t x = 0, y = 0;              // top-left of the picture
    std::int32_t cellHeight = 0;            // pixels
    std::int32_t frameCount = 0;
    std::int32_t animStep = 0;

    void place(int attachmentType, int hostX, int hostY, int offX, int offY, int step);
    void follow(int hostX, int hostY);
    int nextFrame();
    void clear() { *this = Attachment{}; }
};

// Script phase, right after the airborne enemies: every layer-1 attachment.
void drawAttachments(GameState& game);

}  // namespace arcwing
