// The body's attack patterns: 1 and 2 for the stage-1 boss, 3 to 6 for the stage-2 boss.
// Each pattern is a main and a side timetable of volleys; the body's attack runs the two
// timers of its current pattern.
#include <array>
#include <cstddef>

#include "boss/boss.h"
#include "boss/boss_attacks.h"

namespace arcwing {

namespace {

using namespace bossattack;

// Firing points on the bodies, from the body's top-left, tenths of a pixel.
constexpr Vec kUpperMuzzle{650, 350};   // stage 1
constexpr Vec kLowerMuzzle{650, 760};   // stage 1
constexpr Vec kFrontGun{120, 620};      // stage 2
constexpr Vec kCore{1070, 620};         // stage 2
constexpr Vec kUpperPod{440, 120};      // stage 2
constexpr Vec kLowerPod{440, 1130};     // stage 2
constexpr Vec kUpperCluster{650, 350};  // stage 2
constexpr Vec kLowerCluster{650, 900};  // stage 2

constexpr Shot fixedShot(Origin origin, Vec from, Vec velocity, int kind) {
    return Shot{origin, from.x, from.y, Aim::Fixed, velocity.x, velocity.y, 0, kind};
}

constexpr Shot bodyShot(Vec from, Vec velocity, int kind) {
    return fixedShot(Origin::Boss, from, velocity, kind);
}

template <std::size_t N>
constexpr std::array<Shot, N> bodyVolley(Vec from, const std::array<Vec, N>& velocities,
                                         int kind) {
    std::array<Shot, N> shots{};
    for (std::size_t i = 0; i < N; ++i) {
        shots[i] = bodyShot(from, velocities[i], kind);
    }
    return shots;
}

template <std::size_t N, std::size_t M>
constexpr std::array<Shot, N + M> join(const std::array<Shot, N>& first,
                                       const std::array<Shot, M>& second) {
    std::array<Shot, N + M> shots{};
    for (std::size_t i = 0; i < N; ++i) {
        shots[i] = first[i];
    }
    for (std::size_t i = 0; i < M; ++i) {
        shots[N + i] = second[i];
    }
    return shots;
}

constexpr Vec flipped(Vec v) { return Vec{v.x, -v.y}; }

// A hexagonal cluster: seven bullets in parallel, each starting at the centre plus its offset
// and aimed at the aim point plus the same offset.
struct ClusterBullet {
    Vec offset;
    int kind;
};
using ClusterShape = std::array<ClusterBullet, 7>;

constexpr std::array<Shot, 7> hexCluster(Origin origin, Vec centre, Aim aim, Vec aimPoint,
                                         int speed, const ClusterShape& shape) {
    std::array<Shot, 7> shots{};
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const Vec o = shape[i].offset;
        shots[i] = Shot{origin,          centre.x + o.x,  centre.y + o.y, aim,
                        aimPoint.x + o.x, aimPoint.y + o.y, speed,         shape[i].kind};
    }
    return shots;
}

// ---------------------------------------------------------------------------------------
// Pattern 1: stage-1 boss while a part lives. Cross sets from both muzzles, and a cluster
// aimed at the ship.

// Each cross set: four bullets from the upper muzzle, then four from the lower one.
//                                   upper muzzle                        lower muzzle
constexpr std::array<Vec, 4> kCross1Upper{{{60, 0}, {0, -60}, {-60, 0}, {0, 60}}};
constexpr std::array<Vec, 4> kCross1Lower{{{60, 0}, {0, -60}, {-60, 0}, {0, 60}}};
constexpr std::array<Vec, 4> kCross2Upper{{{50, -30}, {-30, -50}, {-50, 30}, {30, 50}}};
constexpr std::array<Vec, 4> kCross2Lower{{{50, 30}, {-30, 50}, {-50, -30}, {30, -50}}};
constexpr std::array<Vec, 4> kCross3Upper{{{30, -50}, {-50, -30}, {-30, 50}, {50, 30}}};
constexpr std::array<Vec, 4> kCross3Lower{{{30, 50}, {-50, 30}, {-30, -50}, {50, -30}}};
constexpr int kCrossKind = 5;

constexpr auto kCrossSet1 = join(bodyVolley(kUpperMuzzle, kCross1Upper, kCrossKind),
                                 bodyVolley(kLowerMuzzle, kCross1Lower, kCrossKind));
constexpr auto kCrossSet2 = join(bodyVolley(kUpperMuzzle, kCross2Upper, kCrossKind),
                                 bodyVolley(kLowerMuzzle, kCross2Lower, kCrossKind));
constexpr auto kCrossSet3 = join(bodyVolley(kUpperMuzzle, kCross3Upper, kCrossKind),
                                 bodyVolley(kLowerMuzzle, kCross3Lower, kCrossKind));
constexpr Volley kCross1 = volleyOf(kCrossSet1);
constexpr Volley kCross2 = volleyOf(kCrossSet2);
constexpr Volley kCross3 = volleyOf(kCrossSet3);

//                                   offset        kind
constexpr ClusterShape kShipCluster{{{{0, 0}, 1},
                                     {{120, 0}, 2},
                                     {{60, 100}, 3},
                                     {{-60, 100}, 2},
                                     {{-120, 0}, 3},
                                     {{-60, -100}, 2},
                                     {{60, -100}, 3}}};
constexpr auto kPattern1ClusterShots =
    hexCluster(Origin::BossCluster, Vec{0, 0}, Aim::Ship, Vec{0, 0}, 80, kShipCluster);
constexpr Volley kPattern1Cluster = volleyOf(kPattern1ClusterShots);

//                                      first last step  volley
constexpr std::array<ScheduleRow, 3> kPattern1MainRows{{{1, 7, 2, &kCross1, 1},
                                                        {19, 25, 2, &kCross2, 1},
                                                        {37, 43, 2, &kCross3, 1}}};
constexpr std::array<ScheduleRow, 1> kPattern1SideRows{{{38, 38, 1, &kPattern1Cluster, 1}}};

// ---------------------------------------------------------------------------------------
// Pattern 2: stage-1 boss after its last part. Sweeping spreads from both muzzles and aimed
// triples from the cluster centre.

// Every third tick from 2 to 44: three bullets from the upper muzzle, then the same three
// from the lower muzzle with vy negated. The directions turn a little from row to row.
//                                                upper 1     upper 2     upper 3
constexpr std::array<std::array<Vec, 3>, 15> kSpreadRows{{{{{60, 0}, {-30, -50}, {-30, 50}}},
                                                          {{{60, -10}, {-40, -50}, {-20, 50}}},
                                                          {{{60, -20}, {-40, -40}, {-10, 60}}},
                                                          {{{50, -30}, {-50, -40}, {0, 60}}},
                                                          {{{50, -30}, {-50, -30}, {0, 60}}},
                                                          {{{50, -40}, {-60, -20}, {10, 60}}},
                                                          {{{40, -40}, {-60, -10}, {20, 60}}},
                                                          {{{30, -50}, {-60, 0}, {30, 50}}},
                                                          {{{30, -50}, {-60, 0}, {30, 50}}},
                                                          {{{20, -60}, {-60, 10}, {40, 40}}},
                                                          {{{10, 60}, {-60, 20}, {50, 40}}},
                                                          {{{0, -60}, {-50, 30}, {50, 30}}},
                                                          {{{-10, -60}, {-50, 40}, {50, 20}}},
                                                          {{{-10, -60}, {-40, 40}, {60, 20}}},
                                                          {{{-20, -60}, {-40, 50}, {60, 10}}}}};
constexpr int kSpreadKind = 4;

constexpr std::array<std::array<Shot, 6>, 15> spreads() {
    std::array<std::array<Shot, 6>, 15> all{};
    for (std::size_t r = 0; r < kSpreadRows.size(); ++r) {
        for (std::size_t i = 0; i < 3; ++i) {
            all[r][i] = bodyShot(kUpperMuzzle, kSpreadRows[r][i], kSpreadKind);
            all[r][3 + i] = bodyShot(kLowerMuzzle, flipped(kSpreadRows[r][i]), kSpreadKind);
        }
    }
    return all;
}
constexpr auto kSpreadShots = spreads();

template <std::size_t N, std::size_t M>
constexpr std::array<Volley, N> volleysOf(const std::array<std::array<Shot, M>, N>& shots) {
    std::array<Volley, N> volleys{};
    for (std::size_t i = 0; i < N; ++i) {
        volleys[i] = volleyOf(shots[i]);
    }
    return volleys;
}
constexpr auto kSpreads = volleysOf(kSpreadShots);

// Three aimed bullets from the cluster centre: at the ship, and 15 pixels above and below it.
constexpr std::array<Shot, 3> kAimedTripleShots{{
    {Origin::BossCluster, 0, 0, Aim::Ship, 0, 0, 70, 1},
    {Origin::BossCluster, 0, 0, Aim::Ship, 0, -150, 70, 0},
    {Origin::BossCluster, 0, 0, Aim::Ship, 0, 150, 70, 0},
}};
constexpr Volley kAimedTriple = volleyOf(kAimedTripleShots);

//                                      first last step  volleys
constexpr std::array<ScheduleRow, 1> kPattern2MainRows{{{2, 44, 3, kSpreads.data(), 15}}};
constexpr std::array<ScheduleRow, 4> kPattern2SideRows{{{20, 42, 2, &kAimedTriple, 1},
                                                        {52, 90, 2, &kAimedTriple, 1},
                                                        {100, 146, 2, &kAimedTriple, 1},
                                                        {156, 202, 2, &kAimedTriple, 1}}};

// ---------------------------------------------------------------------------------------
// Pattern 3: stage-2 boss while a turret lives. Thick rings from the core, and a front gun
// that fires fans and bursts at where the ship was a moment ago.

// Sixteen directions, in firing order.
constexpr std::array<Vec, 16> kRingA{{{-70, 0},
                                      {70, 0},
                                      {-60, -30},
                                      {60, 30},
                                      {-50, -50},
                                      {50, 50},
                                      {-30, -60},
                                      {30, 60},
                                      {0, -70},
                                      {0, 70},
                                      {30, -60},
                                      {-30, 60},
                                      {50, -50},
                                      {-50, 50},
                                      {60, -30},
                                      {-60, 30}}};
constexpr std::array<Vec, 16> kRingB{{{-70, -10},
                                      {70, 10},
                                      {-60, -40},
                                      {60, 40},
                                      {-40, -60},
                                      {40, 60},
                                      {-10, -70},
                                      {10, 70},
                                      {10, -70},
                                      {-10, 70},
                                      {40, -60},
                                      {-40, 60},
                                      {60, -40},
                                      {-60, 40},
                                      {70, -10},
                                      {-70, 10}}};

constexpr auto kCoreRingAShots = bodyVolley(kCore, kRingA, 4);
constexpr auto kCoreRingBShots = bodyVolley(kCore, kRingB, 6);
constexpr Volley kCoreRingA = volleyOf(kCoreRingAShots);
constexpr Volley kCoreRingB = volleyOf(kCoreRingBShots);

constexpr std::array<Vec, 3> kFanDirections{{{-60, 0}, {-40, -40}, {-40, 40}}};
constexpr auto kFrontFanShots = bodyVolley(kFrontGun, kFanDirections, 0);
constexpr Volley kFrontFan = volleyOf(kFrontFanShots);

constexpr std::array<Shot, 1> kTakeAimShots{{{Origin::Boss, 0, 0, Aim::Remember, 0, 0, 0, 0}}};
constexpr Volley kTakeAim = volleyOf(kTakeAimShots);

constexpr std::array<Shot, 1> kRememberedShotShots{
    {{Origin::Boss, kFrontGun.x, kFrontGun.y, Aim::Remembered, 0, 0, 60, 5}}};
constexpr Volley kRememberedShot = volleyOf(kRememberedShotShots);

//                                      first last step  volley
constexpr std::array<ScheduleRow, 4> kPattern3MainRows{{{15, 19, 1, &kCoreRingA, 1},
                                                        {30, 34, 1, &kCoreRingB, 1},
                                                        {45, 49, 1, &kCoreRingA, 1},
                                                        {60, 64, 1, &kCoreRingB, 1}}};
// At tick 50 the fan leaves before the aimed bullet: the fan rows come first.
constexpr std::array<ScheduleRow, 11> kPattern3SideRows{{{10, 12, 2, &kFrontFan, 1},
                                                         {20, 22, 2, &kFrontFan, 1},
                                                         {30, 32, 2, &kFrontFan, 1},
                                                         {40, 42, 2, &kFrontFan, 1},
                                                         {50, 52, 2, &kFrontFan, 1},
                                                         {23, 23, 1, &kTakeAim, 1},
                                                         {46, 46, 1, &kTakeAim, 1},
                                                         {68, 68, 1, &kTakeAim, 1},
                                                         {24, 28, 1, &kRememberedShot, 1},
                                                         {47, 51, 1, &kRememberedShot, 1},
                                                         {69, 73, 1, &kRememberedShot, 1}}};

// ---------------------------------------------------------------------------------------
// Pattern 4: first final pattern. Six bullets from the core and a ring from each pod, 38 in
// all, every other frame: more than the bullet ring holds over the whole pattern.

constexpr std::array<Vec, 6> kCoreSix{{{-70, 0}, {70, 0}, {-60, -30}, {60, 30}, {60, -30},
                                       {-60, 30}}};
constexpr auto kPodRingsShots =
    join(bodyVolley(kCore, kCoreSix, 1),
         join(bodyVolley(kUpperPod, kRingA, 1), bodyVolley(kLowerPod, kRingA, 1)));
static_assert(kPodRingsShots.size() == 38, "pattern 4 fires 38 bullets a volley");
constexpr Volley kPodRings = volleyOf(kPodRingsShots);

constexpr std::array<ScheduleRow, 1> kPattern4MainRows{{{32, 90, 2, &kPodRings, 1}}};

// ---------------------------------------------------------------------------------------
// Pattern 5: second final pattern. Aimed shots from the front gun, leftward fans from the
// core, and the two pods' streams turning in opposite senses.

constexpr std::array<Shot, 1> kFrontAimedShots{
    {{Origin::Boss, kFrontGun.x, kFrontGun.y, Aim::Ship, 0, 0, 60, 4}}};
constexpr Volley kFrontAimed = volleyOf(kFrontAimedShots);

constexpr std::array<Vec, 7> kCoreFanDirections{
    {{-70, 0}, {-60, -30}, {-50, -50}, {-30, -60}, {-30, 60}, {-50, 50}, {-60, 30}}};
constexpr auto kCoreFanShots = bodyVolley(kCore, kCoreFanDirections, 5);
constexpr Volley kCoreFan = volleyOf(kCoreFanShots);

// Every even side tick from 2 to 16: a pair from the upper pod, then the lower pod's pair.
//                                                           upper pod            lower pod
constexpr std::array<std::array<Vec, 4>, 8> kPodStreamRows{{{{{-70, 0}, {70, 0}, {-70, 0}, {70, 0}}},
                                                            {{{-60, -30}, {60, 30}, {-60, 30}, {60, -30}}},
                                                            {{{-50, -50}, {50, 50}, {-50, 50}, {50, -50}}},
                                                            {{{-30, -60}, {30, 60}, {-30, 60}, {30, -60}}},
                                                            {{{0, -70}, {0, 70}, {0, -70}, {0, 70}}},
                                                            {{{30, -60}, {-30, 60}, {30, 60}, {-30, -60}}},
                                                            {{{50, -50}, {-50, 50}, {50, 50}, {-50, -50}}},
                                                            {{{60, -30}, {-60, 30}, {60, 30}, {-60, -30}}}}};

constexpr std::array<std::array<Shot, 4>, 8> podStreams() {
    std::array<std::array<Shot, 4>, 8> all{};
    for (std::size_t r = 0; r < kPodStreamRows.size(); ++r) {
        for (std::size_t i = 0; i < 4; ++i) {
            all[r][i] = bodyShot(i < 2 ? kUpperPod : kLowerPod, kPodStreamRows[r][i], 1);
        }
    }
    return all;
}
constexpr auto kPodStreamShots = podStreams();
constexpr auto kPodStreams = volleysOf(kPodStreamShots);

constexpr std::array<ScheduleRow, 2> kPattern5MainRows{{{26, 56, 2, &kFrontAimed, 1},
                                                        {65, 90, 5, &kCoreFan, 1}}};
constexpr std::array<ScheduleRow, 1> kPattern5SideRows{{{2, 16, 2, kPodStreams.data(), 8}}};

// ---------------------------------------------------------------------------------------
// Pattern 6: third final pattern. Cluster pairs thrown at the four edges of the screen, then
// walls of bullets entering from the edges themselves.

//                                   offset         kind
constexpr ClusterShape kEdgeCluster{{{{0, 0}, 5},
                                     {{100, -60}, 6},
                                     {{100, 60}, 7},
                                     {{0, 120}, 6},
                                     {{-100, 60}, 7},
                                     {{-100, -60}, 6},
                                     {{0, -120}, 7}}};

constexpr std::array<Shot, 14> clusterPair(Vec firstCentre, Vec firstTarget, Vec secondCentre,
                                           Vec secondTarget) {
    return join(hexCluster(Origin::Boss, firstCentre, Aim::ScreenPoint, firstTarget, 80,
                           kEdgeCluster),
                hexCluster(Origin::Boss, secondCentre, Aim::ScreenPoint, secondTarget, 80,
                           kEdgeCluster));
}
//                                              first cluster                  second cluster
constexpr auto kToBottomShots = clusterPair(kLowerCluster, {1060, 2400}, kLowerCluster, {2120, 2400});
constexpr auto kToTopShots = clusterPair(kUpperCluster, {1060, 0}, kUpperCluster, {2120, 0});
constexpr auto kToRightShots = clusterPair(kLowerCluster, {3200, 800}, kUpperCluster, {3200, 1600});
constexpr auto kToLeftShots = clusterPair(kLowerCluster, {0, 800}, kUpperCluster, {0, 1600});
constexpr Volley kToBottom = volleyOf(kToBottomShots);
constexpr Volley kToTop = volleyOf(kToTopShots);
constexpr Volley kToRight = volleyOf(kToRightShots);
constexpr Volley kToLeft = volleyOf(kToLeftShots);

// A wall: n bullets of kind 0 from screen points first + i * spacing, all with one velocity.
template <std::size_t N>
constexpr std::array<Shot, N> wall(Vec first, Vec spacing, Vec velocity) {
    std::array<Shot, N> shots{};
    for (std::size_t i = 0; i < N; ++i) {
        const int n = static_cast<int>(i);
        shots[i] = fixedShot(Origin::Screen, Vec{first.x + n * spacing.x, first.y + n * spacing.y},
                             velocity, 0);
    }
    return shots;
}
// The bottom row starts at y 2380, just inside the field, so its bullets live.
constexpr auto kWallFromBottomShots = wall<5>({320, 2380}, {640, 0}, {0, -60});
constexpr auto kWallFromTopShots = wall<4>({640, 0}, {640, 0}, {0, 60});
constexpr auto kWallFromRightShots = wall<3>({3200, 340}, {0, 680}, {-60, 0});
constexpr auto kWallFromLeftShots = wall<3>({0, 680}, {0, 680}, {60, 0});
constexpr Volley kWallFromBottom = volleyOf(kWallFromBottomShots);
constexpr Volley kWallFromTop = volleyOf(kWallFromTopShots);
constexpr Volley kWallFromRight = volleyOf(kWallFromRightShots);
constexpr Volley kWallFromLeft = volleyOf(kWallFromLeftShots);

//                                      first last step  volley
constexpr std::array<ScheduleRow, 8> kPattern6MainRows{{{25, 25, 1, &kToBottom, 1},
                                                        {35, 35, 1, &kToTop, 1},
                                                        {45, 45, 1, &kToRight, 1},
                                                        {55, 55, 1, &kToLeft, 1},
                                                        {66, 114, 2, &kWallFromBottom, 1},
                                                        {76, 124, 2, &kWallFromTop, 1},
                                                        {86, 134, 2, &kWallFromRight, 1},
                                                        {96, 144, 2, &kWallFromLeft, 1}}};

// ---------------------------------------------------------------------------------------

struct PatternRow {
    int pattern;
    Timetable main;
    Timetable side;
    int changeAt;     // main tick whose frame hands over to the next pattern, or kNever
    int nextPattern;
};

// pattern  main timetable (restart at, to)         side timetable (restart at, to)  change
constexpr std::array<PatternRow, 7> kPatterns{{
    {0, kIdleTimetable, kIdleTimetable, kNever, 0},  // destroyed: the timers only count
    {1, timetableOf(kPattern1MainRows, 55, 0), timetableOf(kPattern1SideRows, 38, 0), kNever, 0},
    {2, timetableOf(kPattern2MainRows, 44, 0), timetableOf(kPattern2SideRows, 221, 1), kNever, 0},
    {3, timetableOf(kPattern3MainRows, 90, 0), timetableOf(kPattern3SideRows, 80, 0), kNever, 0},
    {4, timetableOf(kPattern4MainRows, kNever, 0), kIdleTimetable, 105, 5},
    {5, timetableOf(kPattern5MainRows, kNever, 0), timetableOf(kPattern5SideRows, 16, 0), 105, 6},
    {6, timetableOf(kPattern6MainRows, kNever, 0), kIdleTimetable, 145, 4},
}};

constexpr bool patternsInOrder() {
    for (std::size_t i = 0; i < kPatterns.size(); ++i) {
        if (kPatterns[i].pattern != static_cast<int>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(patternsInOrder(), "one row per pattern, in pattern order");

}  // namespace

void Boss::attack(int targetX, int targetY, BulletPool& bullets) {
    const bool known = pattern >= 0 && pattern < static_cast<int>(kPatterns.size());
    const PatternRow& row = kPatterns[known ? static_cast<std::size_t>(pattern) : 0];

    FiringFrame frame;
    frame.originX[static_cast<int>(Origin::Boss)] = x;
    frame.originY[static_cast<int>(Origin::Boss)] = y;
    frame.originX[static_cast<int>(Origin::BossCluster)] = x + 20;
    frame.originY[static_cast<int>(Origin::BossCluster)] = y + hitOffsetY - 30;
    frame.targetX = targetX;
    frame.targetY = targetY;
    frame.rememberedX = &aimX;
    frame.rememberedY = &aimY;

    fireDue(row.main, patternTick, frame, bullets);
    fireDue(row.side, sideTick, frame, bullets);

    if (patternTick >= row.changeAt) {
        pattern = row.nextPattern;
        patternTick = 0;
        sideTick = 0;
        return;
    }
    patternTick = nextTick(row.main, patternTick);
    sideTick = nextTick(row.side, sideTick);
}

}  // namespace arcwing
