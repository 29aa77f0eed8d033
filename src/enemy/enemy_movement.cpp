// Enemy movement: the scripted flight patterns, homing on the ship, banking toward it, and
// removal once an enemy has left the field.
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdint>

#include "enemy/enemy.h"
#include "enemy/enemy_types.h"
#include "gfx/draw.h"
#include "shell/game_state.h"

namespace arcwing {
namespace {

inline constexpr int kForever = INT_MAX;

// One phase of a scripted pattern: the step taken every frame until moveTick passes lastTick.
struct MovePhase {
    std::int32_t lastTick;  // moveTick of the phase's last frame
    std::int32_t dx, dy;    // tenths of a pixel per frame
};

struct MovePattern {
    std::int32_t moveKind;
    std::int32_t phaseCount;
    std::array<MovePhase, 7> phases;
};

// The timed patterns, by the enemy's own frame counter since its spawn. Straight flight and
// homing are not timed and are handled apart.
inline constexpr std::array<MovePattern, 5> kMovePatterns{{
    // kind            phases: {last tick, dx, dy} ...
    {MoveLunge, 4, {{{20, -30, 0}, {40, -20, 0}, {50, 0, 0}, {kForever, 40, 0}}}},
    {MoveDropRise, 3, {{{46, 0, 20}, {65, 0, 0}, {kForever, 0, -20}}}},
    {MoveRiseDrop, 3, {{{46, 0, -20}, {65, 0, 0}, {kForever, 0, 20}}}},
    {MoveRiseVeer, 7, {{{25, 0, -40}, {40, 0, -30}, {50, 0, -20}, {70, 0, -10}, {86, 0, 0},
                        {100, 10, -10}, {kForever, 20, -20}}}},
    {MoveDropVeer, 7, {{{25, 0, 40}, {40, 0, 30}, {50, 0, 20}, {70, 0, 10}, {86, 0, 0},
                        {100, 10, 10}, {kForever, 20, 20}}}},
}};

constexpr bool patternsWellFormed() {
    for (const MovePattern& pattern : kMovePatterns) {
        if (pattern.phaseCount < 1 || pattern.phaseCount > 7 ||
            pattern.phases[static_cast<std::size_t>(pattern.phaseCount - 1)].lastTick != kForever) {
            return false;
        }
        for (int i = 1; i < pattern.phaseCount; ++i) {
            if (pattern.phases[static_cast<std::size_t>(i - 1)].lastTick >=
                pattern.phases[static_cast<std::size_t>(i)].lastTick) {
                return false;
            }
        }
    }
    return true;
}
static_assert(patternsWellFormed(), "each pattern's phases run in order and the last never ends");

inline constexpr int kHomingSpeed = 70;
// A homing enemy never flies slower than this to the left, nor turns back to the right:
// a step at or above the limit is replaced by the fixed drift.
inline constexpr int kHomingSlowestStep = -50;
inline constexpr int kHomingDrift = -60;
// Vertical speed beyond which a homing fighter shows its climbing or diving cell.
inline constexpr int kClimbCellSpeed = 10;
// Slope beyond which a banking type shows its nose-up or nose-down cell.
inline constexpr double kTiltSlope = 0.2;

const MovePattern* findPattern(int moveKind) {
    for (const MovePattern& pattern : kMovePatterns) {
        if (pattern.moveKind == moveKind) {
            return &pattern;
        }
    }
    return nullptr;
}

// A zero difference counts as 1, so the enemy still has a direction when level with or
// straight above the ship.
std::int64_t nonZero(std::int64_t difference) { return difference == 0 ? 1 : difference; }

}  // namespace

void Enemy::move(int targetX, int targetY, AttachmentPool& pool) {
    if (moveKind == MoveStraight) {
        x += vx;
        y += vy;
    } else if (moveKind == MoveHoming) {
        const std::int64_t dx = nonZero(static_cast<std::int64_t>(targetX) - x);
        const std::int64_t dy = nonZero(static_cast<std::int64_t>(targetY) - y);
        const double distance = std::ceil(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        vy = static_cast<std::int32_t>(static_cast<double>(kHomingSpeed * dy) / distance);
        vx = static_cast<std::int32_t>(static_cast<double>(kHomingSpeed * dx) / distance);
        if (vx >= kHomingSlowestStep) {
            vx = kHomingDrift;
        }
        x += vx;
        y += vy;
        const EnemyType* row = findEnemyType(type);
        if (row != nullptr && row->cellRule == CellRule::Climb) {
            frame = vy < -kClimbCellSpeed ? 0 : (vy > kClimbCellSpeed ? 2 : 1);
        }
    } else if (const MovePattern* pattern = findPattern(moveKind)) {
        for (int i = 0; i < pattern->phaseCount; ++i) {
            const MovePhase& phase = pattern->phases[static_cast<std::size_t>(i)];
            if (moveTick <= phase.lastTick) {
                x += phase.dx;
                y += phase.dy;
                break;
            }
        }
    }
    moveTick += 1;

    for (const std::int32_t slot : attachments) {
        if (slot != kNoAttachment) {
            pool[slot].follow(x, y);
        }
    }

    // The left bound is ten times the cell height, not a width: wide pictures are dropped
    // while their right end is still on screen.
    const bool gone = x < -10 * cellHeight || x > kFieldWidth + 2 * halfWidth ||
                      y < -2 * halfHeight || y > kFieldHeight + 2 * halfHeight;
    if (gone) {
        releaseAttachments(pool);
        clear();
    }
}

void Enemy::tilt(int targetX, int targetY) {
    const EnemyType* row = findEnemyType(type);
    if (row == nullptr || row->cellRule != CellRule::Tilt) {
        return;
    }
    const std::int64_t across = std::llabs(static_cast<std::int64_t>(targetX) - x);
    const std::int64_t down = static_cast<std::int64_t>(targetY) - y;
    if (across == 0) {
        // Straight above or below: the slope is infinite; level and on top of it: no slope.
        frame = down < 0 ? 0 : (down > 0 ? 2 : 1);
        return;
    }
    const double slope = static_cast<double>(down) / static_cast<double>(across);
    frame = slope < -kTiltSlope ? 0 : (slope > kTiltSlope ? 2 : 1);
}

void moveEnemies(GameState& game) {
    // Enemies steer at the ship's top-left corner, not its centre.
    const int targetX = game.ship.x;
    const int targetY = game.ship.y;
    for (Enemy& enemy : game.enemies) {
        if (enemy.layer != 0) {
            enemy.move(targetX, targetY, game.attachments);
            enemy.tilt(targetX, targetY);
        }
    }
}

}  // namespace arcwing
