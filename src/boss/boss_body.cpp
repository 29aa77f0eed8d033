// The boss body: its set-up for each kind, the entry and figure-eight flight, its life and
// the switch to the final pattern.
#include <array>
#include <cstddef>

#include "boss/boss.h"

namespace arcwing {

namespace {

struct BossKindRow {
    int kind;
    int layer;
    int scoreValue;
    int gaugeGain;
    int life;
    int halfWidth, halfHeight;
    int hitOffsetX, hitOffsetY;
    int entryPhase;
    int firstPattern;
};

// kind layer score gauge life  halfW halfH offX offY entry pattern
constexpr std::array<BossKindRow, 2> kBossKinds{{
    {1, 1, 800, 2, 1500, 330, 240, 550, 550, 1, 1},  // stage 1: airborne, deadly to touch
    {2, 2, 800, 2, 1500, 480, 420, 580, 640, 3, 3},  // stage 2: on the ground
}};

const BossKindRow& kindRow(int kind) {
    return kBossKinds[kind == 2 ? 1u : 0u];
}

// After the last part the body is worth more and feeds the gauge faster.
constexpr int kFinalScoreValue = 1600;
constexpr int kFinalGaugeGain = 40;

// The stage-2 boss's satellites, from the boss position.
struct SatelliteRow {
    int offsetX, offsetY;
    int firstStep;
};
//  offX  offY  step
constexpr std::array<SatelliteRow, kSatellites> kSatelliteLayout{{
    {-450, -70, 0},
    {-450, 820, 1},
    {890, -190, 3},
    {890, 940, 2},
}};
constexpr int kSatelliteType = 3;

// Movement: each row moves the body by (dx, dy) on every tick from first to last.
struct MoveRow {
    int first, last;
    int dx, dy;
};

struct MovePhaseRow {
    int phase;
    const MoveRow* rows;
    int rowCount;
    int endTick;    // on this tick the phase ends and the next one starts at tick 0
    int nextPhase;
};

// Stage-1 entry: in from the right edge, braking, to rest at x 1810.
constexpr std::array<MoveRow, 3> kEntry1{{
    {0, 33, -30, 0},
    {34, 48, -20, 0},
    {49, 65, -10, 0},
}};
// Stage-2 entry: further to come, to rest at x 1710.
constexpr std::array<MoveRow, 3> kEntry2{{
    {0, 40, -30, 0},
    {41, 57, -20, 0},
    {58, 74, -10, 0},
}};
// The figure-eight: 96 frames, back to the start; 9 pixels to either side, 21 up and down.
constexpr std::array<MoveRow, 13> kFigureEight{{
    {0, 8, -10, -10},
    {9, 14, 0, -10},
    {15, 20, 10, -10},
    {21, 26, 10, 0},
    {27, 32, 10, 10},
    {33, 38, 0, 10},
    {39, 56, -10, 10},
    {57, 62, 0, 10},
    {63, 68, 10, 10},
    {69, 74, 10, 0},
    {75, 80, 10, -10},
    {81, 86, 0, -10},
    {87, 95, -10, -10},
}};

constexpr int kLoopPhase = 2;
//  phase rows                    endTick next phase
constexpr std::array<MovePhaseRow, 3> kMovePhases{{
    {1, kEntry1.data(), static_cast<int>(kEntry1.size()), 66, kLoopPhase},
    {kLoopPhase, kFigureEight.data(), static_cast<int>(kFigureEight.size()), 95, kLoopPhase},
    {3, kEntry2.data(), static_cast<int>(kEntry2.size()), 75, kLoopPhase},
}};

struct Travel {
    int dx, dy;
};

template <std::size_t N>
constexpr Travel travelOf(const std::array<MoveRow, N>& rows) {
    Travel travel{0, 0};
    for (const MoveRow& row : rows) {
        travel.dx += (row.last - row.first + 1) * row.dx;
        travel.dy += (row.last - row.first + 1) * row.dy;
    }
    return travel;
}
static_assert(travelOf(kEntry1).dx == 1810 - kStage1BossStartX, "stage 1 comes to rest at 1810");
static_assert(travelOf(kEntry2).dx == 1710 - kStage2BossStartX, "stage 2 comes to rest at 1710");
static_assert(travelOf(kFigureEight).dx == 0 && travelOf(kFigureEight).dy == 0,
              "the loop returns to its start");

const MovePhaseRow* movePhaseRow(int phase) {
    for (const MovePhaseRow& row : kMovePhases) {
        if (row.phase == phase) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

void Boss::setUp(int bossKind, int posX, int posY) {
    const BossKindRow& row = kindRow(bossKind);
    *this = Boss{};
    kind = row.kind;
    layer = row.layer;
    scoreValue = row.scoreValue;
    gaugeGain = row.gaugeGain;
    maxLife = row.life;
    life = row.life;
    x = posX;
    y = posY;
    halfWidth = row.halfWidth;
    halfHeight = row.halfHeight;
    hitOffsetX = row.hitOffsetX;
    hitOffsetY = row.hitOffsetY;
    movePhase = row.entryPhase;
    pattern = row.firstPattern;
}

void Boss::setUpWithSatellites(int bossKind, int posX, int posY, AttachmentRing& attachments) {
    setUp(bossKind, posX, posY);
    for (std::size_t i = 0; i < kSatelliteLayout.size(); ++i) {
        const SatelliteRow& row = kSatelliteLayout[i];
        satellites[i] = attachments.cursor;
        attachments.take().place(kSatelliteType, x, y, row.offsetX, row.offsetY, row.firstStep);
    }
}

void Boss::move(AttachmentRing& attachments) {
    const MovePhaseRow* phase = movePhaseRow(movePhase);
    if (phase == nullptr) {
        moveTick += 1;  // a destroyed boss only counts
        return;
    }
    for (int r = 0; r < phase->rowCount; ++r) {
        const MoveRow& row = phase->rows[r];
        if (moveTick >= row.first && moveTick <= row.last) {
            x += row.dx;
            y += row.dy;
            break;
        }
    }
    if (moveTick == phase->endTick) {
        movePhase = phase->nextPhase;
        moveTick = 0;
    } else {
        moveTick += 1;
    }
    if (kind == 2) {
        for (const std::int32_t slot : satellites) {
            if (slot != kNoAttachment) {
                attachments[slot].follow(x, y);
            }
        }
    }
}

void Boss::damage(int amount, AttachmentRing& attachments) {
    life -= amount;
    if (life > 0) {
        return;
    }
    if (kind == 2) {
        for (const std::int32_t slot : satellites) {
            if (slot != kNoAttachment) {
                attachments[slot].clear();
            }
        }
    }
    // The gauge values and the satellite references stay: the life gauge reads 0 of maxLife
    // until the next stage.
    Boss destroyed{};
    destroyed.gaugeGain = gaugeGain;
    destroyed.maxLife = maxLife;
    destroyed.flashing = flashing;
    destroyed.flashCooldown = flashCooldown;
    destroyed.satellites = satellites;
    *this = destroyed;
}

void Boss::enterFinalPattern() {
    if (kind == 1) {
        pattern = 2;
    } else if (kind == 2) {
        pattern = 4;
    }
    if (kind != 0) {
        scoreValue = kFinalScoreValue;
        gaugeGain = kFinalGaugeGain;
    }
    patternTick = 0;
    sideTick = 0;
}

}  // namespace arcwing
