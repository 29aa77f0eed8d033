// Animated pictures pinned to a host (some enemies, the stage-2 boss): they follow it,
// animate on their own and are freed with it. Decoration only: no box, no life.
#pragma once

#include <array>
#include <cstdint>

#include "shell/pool.h"

namespace arcwing {

struct GameState;

inline constexpr int kAttachmentSlots = 40;
inline constexpr int kNoAttachment = -1;  // an empty reference to an attachment slot

// What each attachment type looks like. Types 1 and 2 ride on airborne enemies and are drawn
// with them; type 3 rides on the stage-2 boss, which draws it itself.
struct AttachmentType {
    std::int32_t type;
    std::int32_t layer;
    std::int32_t cellHeight;    // pixels
    std::int32_t frameCount;    // animation steps
    std::int32_t pictureSlot;   // stageImages slot
};

inline constexpr std::array<AttachmentType, 3> kAttachmentTypes{{
    // type layer cellH steps picture
    {1, 1, 40, 6, 14},  // exhaust flame of the small fighters and the heavy gunship
    {2, 1, 62, 6, 15},  // glow of the bomber
    {3, 2, 53, 4, 16},  // satellites of the stage-2 boss
}};

// The row of an attachment type, or nullptr for a type the game does not know.
constexpr const AttachmentType* findAttachmentType(int type) {
    for (const AttachmentType& row : kAttachmentTypes) {
        if (row.type == type) {
            return &row;
        }
    }
    return nullptr;
}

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

using AttachmentPool = Ring<Attachment, kAttachmentSlots>;

// Script phase, right after the airborne enemies: every layer-1 attachment.
void drawAttachments(GameState& game);

}  // namespace arcwing
