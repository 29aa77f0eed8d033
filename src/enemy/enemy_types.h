// The enemy types: one row per type with everything a spawn copies into the record, how the
// type is drawn, and the attachments it carries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace arcwing {

// How wide the drawn cell of a type is.
enum class CellWidth : std::int32_t {
    Fixed,         // the width given in the row
    PictureWidth,  // the full width of the picture, one cell high
    WholePicture,  // the whole picture, full width and height
};

// Where a type's picture cell comes from while it flies.
enum class CellRule : std::int32_t {
    Scripted,  // the cell the stage script gave it
    Climb,     // homing: climbing, level or diving from its own vertical speed
    Tilt,      // nose up, level or down toward the ship
};

struct EnemyType {
    std::int32_t type;
    std::int32_t layer;          // 1 airborne, 2 ground
    std::int32_t scoreValue;     // points when destroyed
    std::int32_t gaugeGain;      // hit gauge per shot hit
    std::int32_t killGaugeGain;  // hit gauge per shot kill
    std::int32_t hitPoints;
    std::int32_t halfWidth, halfHeight;    // hit box, tenths of a pixel
    std::int32_t hitOffsetX, hitOffsetY;   // hit box centre from the top-left, tenths
    std::int32_t cellHeight;     // pixels
    std::int32_t cells;          // picture cells stacked vertically
    std::int32_t pictureSlot;    // stageImages slot of the picture
    std::int32_t flashSlot;      // stageImages slot of the flash picture (same layout)
    CellWidth widthRule;
    std::int32_t cellWidth;      // pixels, for CellWidth::Fixed
    CellRule cellRule;
};

namespace enemy_rows {
using W = CellWidth;
using C = CellRule;

inline constexpr std::array<EnemyType, 16> kEnemyTypes{{
    // type lay score gauge kill  hp  halfW halfH offX  offY cellH cells pic flash width        cellW cell rule
    {101, 1,  20,  1,  20,  2,  110,  150,  150,  190,  38,  3,  0, 17, W::Fixed,        30, C::Climb},     // small fighter
    {102, 1,  20,  1,  20,  2,  110,  140,  160,  180,  36,  3,  1, 18, W::Fixed,        32, C::Tilt},      // small fighter with exhaust
    {105, 1,  60,  2,  40, 26,  130,  300,  240,  310,  62,  1,  2, 19, W::Fixed,        48, C::Scripted},  // twin-gun carrier
    {106, 1,  60,  2,  40, 24,  250,  180,  290,  210,  42,  3,  3, 20, W::Fixed,        59, C::Tilt},      // bomber
    {107, 1, 120,  2,  40, 52,  200,  320,  290,  360,  72,  1,  4, 21, W::WholePicture,  0, C::Scripted},  // heavy gunship
    {201, 2,  30,  1,  30,  4,   90,  100,  110,  120,  24,  1,  5, 22, W::Fixed,        22, C::Scripted},  // gun post
    {202, 2,  30,  1,  25,  4,  140,  140,  150,  160,  33,  3,  6, 23, W::PictureWidth,  0, C::Scripted},  // tank
    {205, 2, 200,  2,  40, 80,  260,  380,  260,  400,  80,  1,  7, 24, W::Fixed,        53, C::Scripted},  // fortress
    {206, 2,  70,  2,  40, 26,  140,  240,  140,  250,  50,  2,  8, 25, W::Fixed,        28, C::Scripted},  // spread turret
    {207, 2,  80,  2,  40, 32,  180,  170,  210,  170,  34,  1,  9, 26, W::Fixed,        43, C::Scripted},  // twin cannon
    {208, 2,  70,  2,  40, 28,  120,  190,  130,  210,  42,  1, 10, 27, W::WholePicture,  0, C::Scripted},  // walker
    {209, 2,  90,  2,  40, 34,  190,  250,  210,  270,  54,  1, 11, 28, W::WholePicture,  0, C::Scripted},  // rail gun
    {210, 2,  70,  2,  40, 26,  150,  230,  160,  260,  52,  2, 12, 29, W::PictureWidth,  0, C::Scripted},  // star turret
    {211, 2, 200,  2,  40, 64,  350,  310,  360,  360,  72,  1, 13, 30, W::PictureWidth,  0, C::Scripted},  // battery
    {421, 2, 150,  2,  40, 72,  550,  460, 1140,  470, 144,  1, 34, 39, W::PictureWidth,  0, C::Scripted},  // hangar
    {422, 2, 150,  2,  40, 72,  460,  450,  680,  520,  98,  1, 35, 40, W::PictureWidth,  0, C::Scripted},  // bunker
}};
}  // namespace enemy_rows
using enemy_rows::kEnemyTypes;

// The row of a type, or nullptr for a code no enemy has.
constexpr const EnemyType* findEnemyType(int type) {
    for (const EnemyType& row : kEnemyTypes) {
        if (row.type == type) {
            return &row;
        }
    }
    return nullptr;
}

// An attachment an enemy type carries from its spawn, at an offset from its top-left. A type's
// rows are its first and second attachment, in this order.
struct EnemyMount {
    std::int32_t enemyType;
    std::int32_t attachmentType;
    std::int32_t offsetX, offsetY;  // tenths of a pixel
};

inline constexpr std::array<EnemyMount, 4> kEnemyMounts{{
    // enemy attachment offX  offY
    {102, 1,  90,  -20},  // exhaust behind the fighter
    {106, 2,  50, -100},  // glow over the bomber
    {107, 1, 330, -150},  // upper engine of the gunship
    {107, 1, 330,  470},  // lower engine of the gunship
}};

namespace enemy_table_checks {

constexpr bool typesSortedAndUnique() {
    for (std::size_t i = 1; i < kEnemyTypes.size(); ++i) {
        if (kEnemyTypes[i - 1].type >= kEnemyTypes[i].type) {
            return false;
        }
    }
    return true;
}

constexpr bool layersMatchCodes() {
    // Airborne types are numbered 1xx, ground types 2xx and 4xx.
    for (const EnemyType& row : kEnemyTypes) {
        if ((row.type < 200) != (row.layer == 1)) {
            return false;
        }
    }
    return true;
}

constexpr bool isEnemyType(int type) {
    for (const EnemyType& row : kEnemyTypes) {
        if (row.type == type) {
            return true;
        }
    }
    return false;
}

constexpr bool mountsBelongToKnownTypes() {
    for (const EnemyMount& mount : kEnemyMounts) {
        if (!isEnemyType(mount.enemyType) || mount.attachmentType < 1 ||
            mount.attachmentType > 2) {
            return false;
        }
    }
    return true;
}

constexpr bool pictureSlotsInRange() {
    for (const EnemyType& row : kEnemyTypes) {
        if (row.pictureSlot < 0 || row.pictureSlot > 40 || row.flashSlot < 0 ||
            row.flashSlot > 40 || (row.widthRule == CellWidth::Fixed) != (row.cellWidth > 0)) {
            return false;
        }
    }
    return true;
}

static_assert(typesSortedAndUnique(), "enemy types must be listed once each, in order");
static_assert(layersMatchCodes(), "1xx types fly, the others stand on the ground");
static_assert(mountsBelongToKnownTypes(), "attachments ride on known enemy types");
static_assert(pictureSlotsInRange(), "picture slots and drawn widths must be valid");

}  // namespace enemy_table_checks

}  // namespace arcwing
