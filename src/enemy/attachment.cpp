// Attachments: placing, following the host, animating and the script-phase drawing pass.
#include "enemy/attachment.h"

#include "gfx/draw.h"
#include "shell/game_state.h"

namespace arcwing {

// Keeps each attachment at its host's position plus a stored offset and draws the airborne ones.
// place copies the type's row into the slot, follow recomputes the position from the offset so no
// error builds up, and drawAttachments advances the animation as it draws. A type without a row
// keeps the slot's earlier layer, cell height and frame count.
void Attachment::place(int attachmentType, int hostX, int hostY, int offX, int offY, int step) {
    type = attachmentType;
    offsetX = offX;
    offsetY = offY;
    animStep = step;
    x = hostX + offX;
    y = hostY + offY;
    if (attachmentType == 0) {
        layer = 0;
        cellHeight = 0;
        frameCount = 0;
    } else if (const AttachmentType* row = findAttachmentType(attachmentType)) {
        layer = row->layer;
        cellHeight = row->cellHeight;
        frameCount = row->frameCount;
    }
}

void Attachment::follow(int hostX, int hostY) {
    x = hostX + offsetX;
    y = hostY + offsetY;
}

int Attachment::nextFrame() {
    // The frameCount test also keeps the remainder below from dividing by zero.
    if (findAttachmentType(type) != nullptr && frameCount > 0) {
        animStep = (animStep + 1) % frameCount;
    }
    return animStep;
}

void drawAttachments(GameState& game) {
    for (Attachment& attachment : game.attachments) {
        // Passes over free slots, whose layer is 0, as well as the boss's layer 2.
        if (attachment.layer != kLayerAirborne) {
            continue;
        }
        const AttachmentType* row = findAttachmentType(attachment.type);
        SDL_Surface* picture = row ? game.media.stageImages[row->pictureSlot] : nullptr;
        setColourKey(picture);
        // The step advances before it is used, so an attachment placed at step 0 first shows step
        // 1.
        const int step = attachment.nextFrame();
        // Odd steps show the animation cells 1, 2, 3 in turn; every even step shows the base
        // cell, so the flame flickers.
        const int cell = step % 2 == 0 ? 0 : (step + 1) / 2;
        drawImage(game.media.canvas, picture, 0, cell * attachment.cellHeight,
                  toPixels(attachment.x), toPixels(attachment.y), imageWidth(picture),
                  attachment.cellHeight);
    }
}

}  // namespace arcwing
