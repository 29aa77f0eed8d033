// The two stages' schedules. Airborne enemies come in from just beyond the right edge unless
// a position is given; ground enemies roll in at the ground's own speed (two pixels a frame
// to the left) so that they stay put on the scenery.
#include "enemy/stage_schedules.h"

#include "enemy/enemy.h"

namespace arcwing {
namespace {

// Spawns at x 3200 appear just beyond the right edge of the screen.
inline constexpr int kRightEdge = 3200;

// The tables below are constexpr, so this helper must be too. Positions are in tenths of a pixel,
// the same unit as the enemy steps: edge(k101h, 1100) gives {k101h, 3200, 1100}, 320 pixels across
// and 110 down. The y may be negative for an enemy that drifts down into the field.
constexpr ScheduledSpawn edge(SpawnTemplate what, int y) { return {what, kRightEdge, y}; }
// Needed for patterns that do not move left on their own and for entries from above or below. A
// start above the field must suit the removal test in Enemy::move, which runs after the step and
// drops anything with y below -2 * halfHeight. A 206 at y -490 steps by 20 to -470 and stays, its
// limit being -480; started at -510 it would be removed in its first frame.
constexpr ScheduledSpawn at(SpawnTemplate what, int x, int y) { return {what, x, y}; }

// Templates: a type with its flight and its picture cell. Suffixes: h homing, d lunge,
// l level, r rising, f falling; for ground types the cell (a, b, c) and drift (d, e, f).
//                                    type  vx   vy cell move       attack
inline constexpr SpawnTemplate k101h {101,   0,   0, 1, MoveHoming,    1};
// The timed patterns take their steps from kMovePatterns and never read vx or vy, hence the zeros.
// Counted from tick 0, the lunge covers 21 * 30 + 20 * 20 = 1030 to the left, so a start at 3200
// reaches 2170, waits ten frames and flies back out to the right. Only the homing branch changes
// the cell of a 101, so here cell 1, the level one, stays for the whole flight.
inline constexpr SpawnTemplate k101d {101,   0,   0, 1, MoveLunge,     1};
// Homing recomputes vx and vy every frame before using them, so the zeros here have no effect.
// From 3200, 2000 toward a ship at 200, 1000 the differences are -3000 and -1000 and the
// rounded-up distance is 3163, which gives a step of -66, -22.
inline constexpr SpawnTemplate k102h {102,   0,   0, 1, MoveHoming,    1};
// Unlike the 101, this type has the Tilt rule: Enemy::tilt picks its cell again each frame from
// the direction to the ship, whatever the move kind. Cell 1 is only the starting picture.
inline constexpr SpawnTemplate k102d {102,   0,   0, 1, MoveLunge,     1};
// Straight flight adds vx unchanged, three pixels a frame. From 3200 the enemy is removed on its
// 128th step, at x -640, the first value below its left limit of -620 (ten times the cell height
// of 62).
inline constexpr SpawnTemplate k105l {105, -30,   0, 0, MoveStraight,  2};
// This pattern has no sideways step, so x stays where the schedule puts it. It therefore needs
// at() with an x inside the field; edge() would leave it climbing and sinking at the right border.
// Counted from tick 0, a start at y 2400 rises 47 * 20 = 940 to 1460, holds for 19 frames and
// sinks again.
inline constexpr SpawnTemplate k105r {105,   0,   0, 0, MoveRiseDrop,  2};
// The mirror of k105r, entering from above. The start at y -590 lies just inside the upper limit
// of -600 for this type; the drop of 940 brings it to 350 before it holds and rises again.
inline constexpr SpawnTemplate k105f {105,   0,   0, 0, MoveDropRise,  2};
inline constexpr SpawnTemplate k106d {106,   0,   0, 1, MoveLunge,     8};
// The climb slows in stages. Counted from tick 0 it covers 1040 + 450 + 200 + 200 = 1890, so a
// start at y 2450 peaks at 560. After a hold of 16 frames the bomber veers off up and to the
// right, so x has to be given with at().
inline constexpr SpawnTemplate k106r {106,   0,   0, 1, MoveRiseVeer,  8};
// Same distances as k106r but downward: from y -300 it reaches 1590, holds, then leaves down and
// to the right.
inline constexpr SpawnTemplate k106f {106,   0,   0, 1, MoveDropVeer,  8};
// Half the speed of the ground enemies, so the scenery slides past beneath it. Its two attachments
// need no events of their own: Enemy::move makes them follow the new position after each step.
inline constexpr SpawnTemplate k107  {107, -10,   0, 0, MoveStraight, 12};
inline constexpr SpawnTemplate k201  {201, -20,   0, 0, MoveStraight,  6};
// Type 202 has three cells and the Scripted rule, so neither move nor tilt ever changes the cell.
// Each facing needs its own template, and the number must stay within 0 to 2.
inline constexpr SpawnTemplate k202a {202, -20,   0, 0, MoveStraight,  1};
inline constexpr SpawnTemplate k202b {202, -20,   0, 1, MoveStraight,  1};
inline constexpr SpawnTemplate k202c {202, -20,   0, 2, MoveStraight,  1};
// Ten tenths a frame faster than the scenery, so the tank visibly drives left over the ground by
// one pixel a frame.
inline constexpr SpawnTemplate k202d {202, -30,   0, 1, MoveStraight,  1};
// Against the ground this is a drive of -10, 20 a frame, down and to the left. The cell goes with
// the direction: 0 for downward, 1 for level, and 2 for upward in k202f. Change the drift and the
// cell together.
inline constexpr SpawnTemplate k202e {202, -30,  20, 0, MoveStraight,  1};
inline constexpr SpawnTemplate k202f {202, -30, -20, 2, MoveStraight,  1};
inline constexpr SpawnTemplate k205  {205, -20,   0, 0, MoveStraight,  7};
inline constexpr SpawnTemplate k206a {206, -20,   0, 0, MoveStraight,  3};
inline constexpr SpawnTemplate k206b {206, -20,   0, 1, MoveStraight,  3};
// The drift equals that of k202e, so the two keep their spacing when they enter together: at tick
// 220 of stage 1 they start at y 420 and 770 and stay 350 apart.
inline constexpr SpawnTemplate k206c {206, -30,  20, 0, MoveStraight,  3};
inline constexpr SpawnTemplate k207  {207, -20,   0, 0, MoveStraight,  4};
inline constexpr SpawnTemplate k208  {208, -20,   0, 0, MoveStraight,  9};
inline constexpr SpawnTemplate k209  {209, -20,   0, 0, MoveStraight, 10};
// The picture of this type has two cells, 0 and 1, one for each of its templates.
inline constexpr SpawnTemplate k210a {210, -20,   0, 0, MoveStraight, 11};
inline constexpr SpawnTemplate k210b {210, -20,   0, 1, MoveStraight, 11};
inline constexpr SpawnTemplate k211  {211, -20,   0, 0, MoveStraight, 13};
// The left limit grows with the cell height: at 144 pixels it is -1440, so this building is
// carried for 233 steps from the right edge before it is removed.
inline constexpr SpawnTemplate k421  {421, -20,   0, 0, MoveStraight,  0};
inline constexpr SpawnTemplate k422  {422, -20,   0, 0, MoveStraight,  0};

// Stage 1: fighters and gun posts, tanks and turrets, a line of carriers from tick 512, the
// fortress at 750, twin cannons, and a closing rush of drifting tanks.
inline constexpr StageEvent kStage1[] = {
    {60, {edge(k101h, 1100)}},
    {80, {edge(k101h, 2000)}},
    {100, {edge(k101h, 800)}},
    {120, {edge(k101h, 900)}},
    {125, {edge(k101d, 1800)}},
    {132, {edge(k101d, 1300)}},
    {138, {edge(k101d, 900)}},
    {142, {edge(k201, 1600)}},
    {150, {edge(k201, 1200)}},
    {165, {edge(k201, 500)}},
    {190, {edge(k202e, 2000)}},
    {200, {edge(k202e, 1200)}},
    {210, {edge(k202e, 1800), edge(k202e, 700)}},
    {220, {edge(k202e, 1700), edge(k202e, 420), edge(k206c, 770)}},
    {230, {edge(k202e, 1400), edge(k202e, 400)}},
    {245, {edge(k202e, 100), edge(k206c, 550)}},
    {270, {edge(k101h, 100)}},
    {278, {edge(k101h, 180)}},
    {290, {at(k202f, 2500, 2400)}},
    {301, {at(k202f, 2580, 2400)}},
    {310, {at(k202f, 2060, 2400)}},
    {315, {edge(k101h, 320)}},
    {320, {edge(k101h, 600)}},
    {330, {edge(k101h, 300)}},
    {333, {at(k105r, 2200, 2400)}},
    {340, {edge(k101h, 400), edge(k101h, 800)}},
    {345, {edge(k101d, 160), edge(k101d, 1560)}},
    {355, {edge(k101h, 460), edge(k101d, 1160)}},
    {363, {edge(k101d, 1310)}},
    {377, {edge(k101h, 1200)}},
    {388, {edge(k101h, 1600)}},
    {391, {edge(k207, 1230)}},
    {394, {edge(k101h, 1370)}},
    {415, {edge(k202a, 500), edge(k101h, 2020)}},
    {451, {edge(k202a, 720), edge(k101h, 100)}},
    {463, {edge(k201, 1150), edge(k101d, 100), edge(k101d, 1930)}},
    {467, {edge(k101d, 1220), edge(k101h, 1400)}},
    {471, {edge(k201, 1530), edge(k202a, 300)}},
    {475, {edge(k101d, 1780), edge(k101h, 840)}},
    {478, {edge(k201, 650), edge(k101d, 1040), edge(k101h, 230)}},
    {483, {edge(k101d, 1370), edge(k101h, 560)}},
    {488, {edge(k202a, 410), edge(k101d, 220), edge(k101h, 1620)}},
    {493, {edge(k101d, 1110), edge(k101h, 310), edge(k101h, 780)}},
    {498, {edge(k101d, 830), edge(k101d, 1510), edge(k101h, 570), edge(k101h, 990)}},
    {512, {edge(k105l, 890)}},
    {523, {edge(k105l, 220)}},
    {531, {edge(k105l, 1460)}},
    {544, {edge(k105l, 660)}},
    {557, {edge(k105l, 1790)}},
    {571, {edge(k105l, 940)}},
    {585, {edge(k105l, 410)}},
    {599, {edge(k105l, 1130)}},
    {612, {edge(k105l, 1780)}},
    {618, {edge(k105l, 170)}},
    {633, {edge(k105l, 760)}},
    {649, {edge(k105l, 1560)}},
    {662, {edge(k105l, 90)}},
    {678, {edge(k105l, 1020)}},
    {691, {edge(k105l, 1920), edge(k101d, 430)}},
    {705, {edge(k105l, 1000), edge(k101d, 1740)}},
    {713, {edge(k101h, 1210)}},
    {718, {edge(k101h, 2010)}},
    {724, {edge(k105l, 170), edge(k101d, 850), edge(k101h, 1410)}},
    {750, {edge(k205, 1400)}},
    {756, {edge(k202a, 910)}},
    {772, {edge(k202a, 650), edge(k202a, 1020)}},
    {784, {edge(k202a, 250)}},
    {794, {edge(k202a, 540)}},
    {807, {edge(k202c, 840)}},
    {822, {edge(k202c, 360)}},
    {835, {edge(k101d, 420)}},
    {849, {edge(k207, 1820)}},
    {876, {edge(k207, 650)}},
    {881, {edge(k101h, 2000)}},
    {893, {edge(k101h, 300)}},
    {905, {edge(k207, 1340)}},
    {920, {edge(k101h, 500)}},
    {938, {edge(k101h, 1700)}},
    {952, {edge(k101d, 1100)}},
    {965, {edge(k101h, 320)}},
    {973, {edge(k207, 1520), edge(k207, 750)}},
    {990, {at(k105r, 2200, 2400)}},
    {993, {edge(k202f, 200)}},
    {1010, {edge(k202f, 300)}},
    {1012, {edge(k202f, 700)}},
    {1020, {at(k105f, 2200, -590)}},
    {1022, {edge(k202f, 500)}},
    {1025, {edge(k202f, 1300)}},
    {1027, {edge(k202f, 900)}},
    {1040, {edge(k202f, 900), edge(k202f, 1700)}},
    {1043, {edge(k202f, 1300)}},
    {1049, {edge(k202f, 1500)}},
    {1058, {edge(k202e, 680)}},
    {1065, {edge(k206c, 1200)}},
    {1067, {edge(k202e, 450)}},
    {1073, {edge(k202e, 950)}},
    {1076, {edge(k202e, 590)}},
    {1078, {edge(k202e, 180)}},
    {1081, {edge(k202e, 920)}},
    {1084, {edge(k202e, 30), edge(k202e, 630)}},
    {1092, {edge(k206c, 300), edge(k202e, -30)}},
    {1106, {edge(k202e, 100)}},
    {1107, {at(k202e, 3000, -290)}},
    {1118, {at(k206c, 3100, -490)}},
};

// Stage 2: fighters with exhaust among tanks and turrets, bombers from above and below, the
// two ground buildings, rail guns, and the heavy gunships and batteries of the last third.
inline constexpr StageEvent kStage2[] = {
    {61, {edge(k102h, 2000)}},
    {70, {edge(k102h, 200)}},
    {80, {edge(k102h, 800)}},
    {90, {edge(k102h, 1800)}},
    {101, {edge(k102h, 900)}},
    {120, {edge(k102d, 1200)}},
    {133, {edge(k202b, 960)}},
    {140, {at(k106f, 1880, -300)}},
    {141, {edge(k201, 1740)}},
    {152, {edge(k202a, 680), edge(k206b, 1870)}},
    {155, {at(k106r, 2500, 2450)}},
    {156, {edge(k202b, 1110)}},
    {157, {edge(k201, 240)}},
    {165, {edge(k202c, 1580)}},
    {169, {edge(k206a, 410)}},
    {174, {edge(k202b, 80)}},
    {180, {edge(k202b, 750)}},
    {193, {edge(k102h, 1900)}},
    {197, {edge(k202a, 30), edge(k102h, 1600), edge(k102h, 2200)}},
    {202, {edge(k202c, 690)}},
    {211, {edge(k202c, 1080)}},
    {226, {edge(k102h, 400)}},
    {227, {edge(k202c, 1620), edge(k202b, 2020)}},
    {230, {edge(k210b, 1000), edge(k102h, 100), edge(k102h, 700)}},
    {248, {edge(k202a, 700)}},
    {252, {edge(k202a, 1110)}},
    {260, {edge(k202b, 520)}},
    {268, {edge(k202b, 110), edge(k202c, 1030)}},
    {282, {edge(k210a, 1080)}},
    {285, {edge(k202c, 530)}},
    {292, {edge(k202b, 1750)}},
    {300, {edge(k202b, 1320)}},
    {319, {edge(k208, 240), edge(k202a, 1500)}},
    {329, {edge(k202a, 820)}},
    {337, {edge(k421, 0)}},
    {338, {edge(k202b, 1500)}},
    {358, {edge(k208, 1910)}},
    {374, {edge(k202b, 1750)}},
    {382, {edge(k210b, 1100)}},
    {400, {edge(k202c, 2000)}},
    {408, {edge(k102h, 400), edge(k202c, 1700)}},
    {412, {edge(k102h, 100), edge(k102h, 700)}},
    {417, {edge(k422, 1420), edge(k202c, 1400)}},
    {424, {at(k106f, 2040, -300)}},
    {426, {edge(k206a, 230)}},
    {428, {edge(k202b, 790)}},
    {440, {edge(k202b, 1110)}},
    {448, {edge(k102h, 1900)}},
    {452, {edge(k102h, 1600), edge(k102h, 2200)}},
    {460, {edge(k202b, 870)}},
    {467, {edge(k202b, 1200)}},
    {476, {at(k106r, 2500, 2450)}},
    {485, {edge(k202b, 810)}},
    {503, {edge(k202c, 1120), edge(k202c, 60)}},
    {513, {edge(k202c, 550)}},
    {520, {edge(k202c, 1310)}},
    {533, {edge(k209, 240)}},
    {574, {edge(k202a, 1040)}},
    {582, {edge(k202a, 570)}},
    {589, {edge(k209, 1760), edge(k202a, 850)}},
    {624, {edge(k209, 170)}},
    {645, {edge(k209, 1480)}},
    {648, {edge(k202c, 440)}},
    {667, {at(k106r, 2500, 2120)}},
    {689, {at(k106f, 1880, -300), edge(k202c, 1980)}},
    {696, {edge(k102h, 700)}},
    {702, {edge(k102h, 1130)}},
    {706, {edge(k102h, 410)}},
    {711, {edge(k106d, 1530)}},
    {719, {edge(k102h, 840)}},
    {725, {edge(k102d, 330)}},
    {731, {edge(k102h, 2000)}},
    {738, {at(k106r, 2040, 2450)}},
    {744, {edge(k102h, 1300)}},
    {750, {edge(k102h, 1770)}},
    {756, {edge(k102h, 700)}},
    {761, {at(k106f, 1880, -300)}},
    {765, {edge(k202d, 580), edge(k102h, 1100)}},
    {772, {edge(k202d, 110), edge(k102h, 1560)}},
    {780, {edge(k202d, 1405), edge(k102h, 200)}},
    {787, {edge(k202d, 1880), edge(k102h, 500)}},
    {795, {edge(k202d, 620), edge(k102h, 1900)}},
    {802, {edge(k202d, 1850), edge(k102h, 30)}},
    {811, {edge(k202d, 1140), edge(k102h, 1200)}},
    {838, {edge(k202d, 640), edge(k102h, 720)}},
    {843, {edge(k202d, 1370), edge(k102h, 500)}},
    {855, {edge(k107, 200), edge(k102h, 740)}},
    {862, {edge(k202d, 540), edge(k102h, 1350)}},
    {871, {edge(k202d, 2020), edge(k102h, 320)}},
    {880, {edge(k202d, 1210), edge(k102h, 240)}},
    {885, {edge(k107, 1520), edge(k102h, 990)}},
    {887, {edge(k202d, 180), edge(k102h, 510)}},
    {895, {edge(k202d, 1670), edge(k102h, 1110)}},
    {899, {edge(k202d, 1270), edge(k102h, 1740)}},
    {906, {edge(k202d, 780), edge(k102h, 870)}},
    {914, {edge(k202d, 280), edge(k102h, 390)}},
    {917, {edge(k202d, 1770), edge(k102h, 520)}},
    {926, {edge(k202d, 2000), edge(k102h, 50)}},
    {935, {edge(k202d, 340), edge(k102h, 1230)}},
    {940, {edge(k202d, 1080), edge(k102h, 1010)}},
    {948, {edge(k202d, 690), edge(k102h, 810)}},
    {954, {edge(k202d, 200), edge(k102h, 1560)}},
    {963, {edge(k202d, 720), edge(k102h, 360)}},
    {971, {edge(k202d, 420), edge(k102h, 650)}},
    {987, {edge(k107, 930), edge(k202d, 1330), edge(k102h, 930)}},
    {994, {edge(k202d, 560), edge(k102h, 820)}},
    {1001, {edge(k202d, 1510), edge(k102h, 2210)}},
    {1005, {edge(k202d, 800), edge(k102h, 1670)}},
    {1012, {edge(k102h, 300)}},
    {1019, {edge(k102h, 900)}},
    {1026, {edge(k106d, 400)}},
    {1034, {edge(k102h, 1520)}},
    {1042, {edge(k102h, 1370)}},
    {1050, {edge(k102h, 630)}},
    {1058, {edge(k102h, 910)}},
    {1065, {edge(k102h, 30)}},
    {1070, {edge(k211, 260)}},
    {1078, {edge(k102h, 210)}},
    {1086, {edge(k102h, 2130)}},
    {1093, {edge(k102h, 1170)}},
    {1095, {edge(k211, 1520)}},
    {1140, {edge(k107, 1500)}},
    {1158, {edge(k107, 250)}},
    {1207, {edge(k202c, 100)}},
    {1221, {edge(k202c, 680)}},
    {1235, {edge(k202c, 1340)}},
    {1259, {edge(k211, 640)}},
};

// Comparing neighbours is enough to prove the whole order. Equal ticks fail too, so enemies that
// enter together must share one event, as the two at tick 210 of stage 1 do. With no event or just
// one, the loop does not run and the result is true.
constexpr bool sortedByTick(const StageEvent* events, int count) {
    for (int i = 1; i < count; ++i) {
        if (events[i - 1].tick >= events[i].tick) {
            return false;
        }
    }
    return true;
}

// Adds up the spawns of all events, or gives -1 as soon as one event has none.
constexpr int countSpawns(const StageEvent* events, int count) {
    int spawns = 0;
    for (int i = 0; i < count; ++i) {
        if (events[i].spawnCount() == 0) {
            // No real total is negative, so an empty event makes the comparison with the expected
            // total fail at compile time.
            return -1;
        }
        spawns += events[i].spawnCount();
    }
    return spawns;
}

// This works only where the array itself is visible. Inside the functions above, events is a
// pointer and sizeof would give the pointer's size, which is why they take the count as a
// parameter.
constexpr int kStage1Events = static_cast<int>(sizeof kStage1 / sizeof kStage1[0]);
constexpr int kStage2Events = static_cast<int>(sizeof kStage2 / sizeof kStage2[0]);

static_assert(sortedByTick(kStage1, kStage1Events), "stage 1 events must run in tick order");
static_assert(sortedByTick(kStage2, kStage2Events), "stage 2 events must run in tick order");
// Both numbers must follow every edit of the table. An extra spawn in an existing event keeps 104
// and makes 139; a new event with two spawns makes 105 and 140. A row lost or doubled by accident
// stops the build.
static_assert(kStage1Events == 104 && countSpawns(kStage1, kStage1Events) == 138,
              "stage 1 has 104 events and 138 spawns");
static_assert(kStage2Events == 127 && countSpawns(kStage2, kStage2Events) == 174,
              "stage 2 has 127 events and 174 spawns");
// Both script phases end before the boss arrives.
static_assert(kStage1[kStage1Events - 1].tick < 1300, "stage 1 traffic ends before its boss");
// Testing the last event covers the whole table because the ticks are already proved to ascend.
// The last one here is 1259, so later events can be added up to tick 1499.
static_assert(kStage2[kStage2Events - 1].tick < 1500, "stage 2 traffic ends before its boss");

}  // namespace

// Hands out the table itself, not a copy. The arrays have static storage, so the pointer stays
// valid for the whole run.
StageSchedule stageSchedule(int stage) {
    if (stage == 1) {
        return {kStage1, kStage1Events};
    }
    if (stage == 2) {
        return {kStage2, kStage2Events};
    }
    // Any other stage number gives a null table with count 0, so a caller must go by the count
    // before it reads an event.
    return {nullptr, 0};
}

}  // namespace arcwing
