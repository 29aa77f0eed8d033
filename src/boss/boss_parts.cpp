// The bosses' destructible parts: guns and pods on the stage-1 boss, turrets on the stage-2
// boss. Their values, their places on the body and their own attacks are tables.
#include <array>
#include <cstddef>

#include "boss/boss.h"
#include "boss/boss_attacks.h"
#include "shell/game_state.h"

namespace arcwing {

namespace {

using namespace bossattack;

struct PartTypeRow {
    int type;
    int layer;
    int scoreValue;
    int gaugeGain;
    int hitPoints;
    int halfWidth, halfHeight;
    int hitOffsetX, hitOffsetY;
    int frameCount;
};

// type layer score gauge  hp  halfW halfH offX offY frames
constexpr std::array<PartTypeRow, 3> kPartTypes{{
    {101, 1, 200, 2, 175, 90, 150, 160, 170, 4},   // stage-1 gun
    {102, 1, 400, 2, 200, 240, 120, 330, 360, 6},  // stage-1 pod
    {201, 2, 300, 2, 200, 240, 160, 270, 170, 1},  // stage-2 turret
}};

const PartTypeRow* partTypeRow(int type) {
    for (const PartTypeRow& row : kPartTypes) {
        if (row.type == type) {
            return &row;
        }
    }
    return nullptr;
}

struct PartLayoutRow {
    int stage;
    int slot;
    int type;
    int offsetX, offsetY;  // from the boss position
    int frame;             // first picture cell
    int attackKind;
};

// stage slot type  offX  offY frame attack
constexpr std::array<PartLayoutRow, 12> kPartLayouts{{
    {1, 0, 101, 190, 0, 0, 1},      // guns: four cells of one picture
    {1, 1, 101, 190, 760, 1, 1},
    {1, 2, 101, 720, 0, 2, 1},
    {1, 3, 101, 720, 760, 3, 1},
    {1, 4, 102, 80, -470, 0, 2},    // pods, above and below the body
    {1, 5, 102, 80, 850, 3, 2},
    {1, 6, 102, 750, -480, 1, 2},
    {1, 7, 102, 750, 860, 4, 2},
    {2, 0, 201, -400, 20, 0, 3},    // front turrets: single aimed shots
    {2, 1, 201, -400, 910, 0, 3},
    {2, 2, 201, 940, -100, 0, 4},   // rear turrets: sweeping streams
    {2, 3, 201, 940, 1030, 0, 4},
}};

constexpr bool layoutSlotsValid() {
    for (const PartLayoutRow& row : kPartLayouts) {
        if (row.slot < 0 || row.slot >= kBossPartSlots) {
            return false;
        }
    }
    return true;
}
static_assert(layoutSlotsValid(), "every part sits in one of the twelve slots");

// ---------------------------------------------------------------------------------------
// The parts' attacks, one timetable per attack kind on the part's own timer.

// Kind 1, stage-1 guns: three aimed bullets side by side, each aimed as far off the ship as
// it starts off the gun.
constexpr std::array<Shot, 3> kGunTripleShots{{
    {Origin::PartCentre, -80, 0, Aim::Ship, 0, 0, 70, 0},
    {Origin::PartCentre, -80, 60, Aim::Ship, 0, 60, 70, 0},
    {Origin::PartCentre, -80, -60, Aim::Ship, 0, -60, 70, 0},
}};
constexpr Volley kGunTriple = volleyOf(kGunTripleShots);

// Kind 2, stage-1 pods: sixteen bullets from a ring round the pod, all converging on the ship.
constexpr std::array<Vec, 16> kPodRingOrigins{{{-50, 240},
                                               {50, 240},
                                               {140, 210},
                                               {210, 140},
                                               {240, 50},
                                               {240, -50},
                                               {210, -140},
                                               {140, -210},
                                               {50, -240},
                                               {-50, -240},
                                               {-140, -210},
                                               {-210, -140},
                                               {-240, -50},
                                               {-240, 50},
                                               {-210, 140},
                                               {-140, 210}}};

constexpr std::array<Shot, 16> podRing() {
    std::array<Shot, 16> shots{};
    for (std::size_t i = 0; i < kPodRingOrigins.size(); ++i) {
        shots[i] = Shot{Origin::PartCentre, kPodRingOrigins[i].x, kPodRingOrigins[i].y,
                        Aim::Ship,          0,
                        0,                  80,
                        6};
    }
    return shots;
}
constexpr auto kPodRingShots = podRing();
constexpr Volley kPodRing = volleyOf(kPodRingShots);

// The turrets' muzzle, from the turret's top-left.
constexpr Vec kTurretMuzzle{190, 160};

// Kind 3, front turrets: one slow aimed bullet.
constexpr std::array<Shot, 1> kTurretShotShots{
    {{Origin::Part, kTurretMuzzle.x, kTurretMuzzle.y, Aim::Ship, 0, 0, 50, 1}}};
constexpr Volley kTurretShot = volleyOf(kTurretShotShots);

// Kind 4, rear turrets: a pair of streams swept to the left, the second bullet swinging out
// to one side and back, then to the other, over 32 frames.
//                                                 first       second
constexpr std::array<std::array<Vec, 2>, 16> kSweepRows{{{{{-50, -30}, {-50, 30}}},
                                                         {{{-60, -20}, {-50, 40}}},
                                                         {{{-60, -10}, {-40, 50}}},
                                                         {{{-60, 0}, {-30, 50}}},
                                                         {{{-60, 10}, {-20, 60}}},
                                                         {{{-60, 0}, {-30, 50}}},
                                                         {{{-60, -10}, {-40, 50}}},
                                                         {{{-60, -20}, {-50, 40}}},
                                                         {{{-50, -30}, {-50, 30}}},
                                                         {{{-60, 20}, {-50, -40}}},
                                                         {{{-60, 10}, {-40, -50}}},
                                                         {{{-60, 0}, {-30, -50}}},
                                                         {{{-60, -10}, {-20, -60}}},
                                                         {{{-60, 0}, {-30, -50}}},
                                                         {{{-60, 10}, {-40, -50}}},
                                                         {{{-60, 20}, {-50, -40}}}}};

constexpr std::array<std::array<Shot, 2>, 16> sweepPairs() {
    std::array<std::array<Shot, 2>, 16> all{};
    for (std::size_t r = 0; r < kSweepRows.size(); ++r) {
        for (std::size_t i = 0; i < 2; ++i) {
            all[r][i] = Shot{Origin::Part,        kTurretMuzzle.x,     kTurretMuzzle.y, Aim::Fixed,
                             kSweepRows[r][i].x, kSweepRows[r][i].y, 0,               7};
        }
    }
    return all;
}
constexpr auto kSweepPairShots = sweepPairs();

constexpr std::array<Volley, 16> sweepVolleys() {
    std::array<Volley, 16> volleys{};
    for (std::size_t i = 0; i < volleys.size(); ++i) {
        volleys[i] = volleyOf(kSweepPairShots[i]);
    }
    return volleys;
}
constexpr auto kSweeps = sweepVolleys();

//                                    first last step volleys
constexpr std::array<ScheduleRow, 1> kGunRows{{{45, 45, 1, &kGunTriple, 1}}};
constexpr std::array<ScheduleRow, 1> kPodRows{{{55, 55, 1, &kPodRing, 1}}};
constexpr std::array<ScheduleRow, 1> kFrontTurretRows{{{40, 40, 1, &kTurretShot, 1}}};
constexpr std::array<ScheduleRow, 1> kRearTurretRows{{{50, 114, 2, kSweeps.data(), 16}}};

// attack kind 0 (empty slot) 1..4; restart at, to
constexpr std::array<Timetable, 5> kPartAttacks{{
    kIdleTimetable,                          // empty slot: the timer only counts
    timetableOf(kGunRows, 45, 0),            // every 46 frames
    timetableOf(kPodRows, 55, 0),            // every 56 frames
    timetableOf(kFrontTurretRows, 40, 0),    // every 41 frames
    timetableOf(kRearTurretRows, 120, 0),    // 33 pairs, then a rest until tick 120
}};

}  // namespace

void BossPart::setUp(int partType, int bossX, int bossY, int offX, int offY, int firstFrame,
                     int partAttackKind) {
    const PartTypeRow* row = partTypeRow(partType);
    *this = BossPart{};
    if (row == nullptr) {
        return;
    }
    type = row->type;
    layer = row->layer;
    scoreValue = row->scoreValue;
    gaugeGain = row->gaugeGain;
    hitPoints = row->hitPoints;
    offsetX = offX;
    offsetY = offY;
    x = bossX + offX;
    y = bossY + offY;
    halfWidth = row->halfWidth;
    halfHeight = row->halfHeight;
    hitOffsetX = row->hitOffsetX;
    hitOffsetY = row->hitOffsetY;
    frameCount = row->frameCount;
    frame = firstFrame;
    attackKind = partAttackKind;
}

void BossPart::follow(int bossX, int bossY) {
    x = bossX + offsetX;
    y = bossY + offsetY;
}

void BossPart::damage(int amount) {
    hitPoints -= amount;
    if (hitPoints <= 0) {
        clear();
    }
}

int BossPart::nextFrame() {
    if (type == 102) {
        frame = (frame + 1) % frameCount;
    }
    return frame;
}

void BossPart::attack(int targetX, int targetY, BulletPool& bullets) {
    const bool known = attackKind >= 0 && attackKind < static_cast<int>(kPartAttacks.size());
    const Timetable& timetable = kPartAttacks[known ? static_cast<std::size_t>(attackKind) : 0];
    FiringFrame firing;
    firing.originX[static_cast<int>(Origin::PartCentre)] = hitCentreX();
    firing.originY[static_cast<int>(Origin::PartCentre)] = hitCentreY();
    firing.originX[static_cast<int>(Origin::Part)] = x;
    firing.originY[static_cast<int>(Origin::Part)] = y;
    firing.targetX = targetX;
    firing.targetY = targetY;
    fireDue(timetable, attackTick, firing, bullets);
    attackTick = nextTick(timetable, attackTick);
}

void setUpBossParts(GameState& game, int stage, int bossX, int bossY) {
    for (const PartLayoutRow& row : kPartLayouts) {
        if (row.stage == stage) {
            game.parts[static_cast<std::size_t>(row.slot)].setUp(
                row.type, bossX, bossY, row.offsetX, row.offsetY, row.frame, row.attackKind);
        }
    }
}

}  // namespace arcwing
