// Enemy records: spawning from the type table, damage, the hit flash and the two drawing
// passes of the script phase.
#include "enemy/enemy.h"

#include <cstddef>

#include "enemy/enemy_types.h"
#include "gfx/draw.h"
#include "shell/game_state.h"

namespace arcwing {

// Fills, damages and draws the slots of the enemy ring. spawn copies the type's numbers into the
// record, so hit points can fall there while the table stays constant; drawing goes back to the
// table for pictures and widths. An enemy owns up to two attachment slots by index, and damage
// frees them with it. A pending flash becomes a cooldown mark when drawn, and clearEnemyFlashMarks
// removes that mark at the end of the frame.
void Enemy::spawn(int enemyType, int posX, int posY, int velX, int velY, int cell, int move,
                  int attackPattern, AttachmentPool& pool) {
    type = enemyType;
    x = posX;
    y = posY;
    vx = velX;
    vy = velY;
    frame = cell;
    moveKind = move;
    attackKind = attackPattern;
    moveTick = 0;
    aimX = 0;
    aimY = 0;
    attackTick = 0;
    sideTick = 0;
    flashing = 0;
    flashCooldown = 0;
    attachments = {kNoAttachment, kNoAttachment};

    const EnemyType* row = findEnemyType(enemyType);
    if (enemyType == 0) {
        layer = scoreValue = gaugeGain = killGaugeGain = hitPoints = 0;
        halfWidth = halfHeight = hitOffsetX = hitOffsetY = cellHeight = 0;
    } else if (row != nullptr) {
        layer = row->layer;
        scoreValue = row->scoreValue;
        gaugeGain = row->gaugeGain;
        killGaugeGain = row->killGaugeGain;
        hitPoints = row->hitPoints;
        halfWidth = row->halfWidth;
        halfHeight = row->halfHeight;
        hitOffsetX = row->hitOffsetX;
        hitOffsetY = row->hitOffsetY;
        cellHeight = row->cellHeight;
    }

    std::size_t carried = 0;
    for (const EnemyMount& mount : kEnemyMounts) {
        if (mount.enemyType == enemyType && carried < attachments.size()) {
            // The cursor must be read before take() moves it on, or the enemy would remember the
            // slot after its own.
            attachments[carried] = pool.cursor;
            pool.take().place(mount.attachmentType, x, y, mount.offsetX, mount.offsetY, 0);
            ++carried;
        }
    }
}

void Enemy::releaseAttachments(AttachmentPool& pool) {
    // Whatever now occupies a carried slot goes with the host, even if a later placement
    // reused it.
    for (const std::int32_t slot : attachments) {
        if (slot != kNoAttachment) {
            pool[slot].clear();
        }
    }
}

void Enemy::damage(int amount, AttachmentPool& pool) {
    hitPoints -= amount;
    if (hitPoints > 0) {
        return;
    }
    // Releasing has to come before clear(), which resets both references to kNoAttachment and
    // would leave the pictures without an owner. A caller that needs scoreValue or the position
    // after a kill must read them before calling damage.
    releaseAttachments(pool);
    clear();
}

void drawEnemies(GameState& game, int layer) {
    for (Enemy& enemy : game.enemies) {
        if (enemy.layer != layer) {
            continue;
        }
        const EnemyType* row = findEnemyType(enemy.type);
        // A slot spawned with an unknown type can still hold an earlier enemy's layer and pass the
        // test above, so the row is checked as well.
        if (row == nullptr) {
            continue;
        }
        const bool flash = enemy.flashing != 0;
        SDL_Surface* picture = game.media.stageImages[flash ? row->flashSlot : row->pictureSlot];
        setColourKey(picture);
        int width = row->cellWidth;
        int height = enemy.cellHeight;
        // PictureWidth takes only the width from the picture and keeps the record's cell height;
        // WholePicture takes both. The flash picture is measured by itself when it is the one
        // shown.
        if (row->widthRule == CellWidth::PictureWidth) {
            width = imageWidth(picture);
        } else if (row->widthRule == CellWidth::WholePicture) {
            width = imageWidth(picture);
            height = imageHeight(picture);
        }
        drawImage(game.media.canvas, picture, 0, enemy.frame * enemy.cellHeight,
                  toPixels(enemy.x), toPixels(enemy.y), width, height);
        if (flash) {
            // Shown for this one frame; the mark that follows keeps the next hit from
            // flashing it again before the frame is over.
            enemy.flashing = 0;
            enemy.flashCooldown = 1;
        }
    }
}

// Belongs after the frame's last hit: clearing the marks earlier would let an enemy flash twice in
// one frame.
void clearEnemyFlashMarks(GameState& game) {
    for (Enemy& enemy : game.enemies) {
        enemy.flashCooldown = 0;
    }
}

}  // namespace arcwing
