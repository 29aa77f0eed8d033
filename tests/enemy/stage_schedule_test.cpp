// The stage schedules: totals per stage and per type, a few events checked spawn by spawn,
// and the script's use of the two cursors.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include "enemy/stage_schedules.h"
#include "shell/game_state.h"

namespace arcwing {
namespace {

// Checks the scripted enemy waves from two sides. The first test walks the event table that
// stageSchedule returns for each stage and compares its sums with known totals, without running a
// game. The parameterised test sets a fresh GameState to one stage and tick, calls runStageScript
// once, then reads back the filled slots and how far both ring cursors moved. Its cases include
// ticks with no event, where neither cursor may move.
struct ScheduleTotals {
    int stage;
    int events;
    int spawns;
    int lastTick;
    std::map<int, int> spawnsPerType;
};

TEST(StageSchedule, TotalsPerStageAndType) {
    const ScheduleTotals cases[] = {
        {1,
         104,
         138,
         1118,
         {{101, 56}, {105, 20}, {201, 6}, {202, 44}, {205, 1}, {206, 5}, {207, 6}}},
        {2,
         127,
         174,
         1259,
         {{102, 68},
          {106, 10},
          {107, 5},
          {201, 2},
          {202, 72},
          {206, 3},
          {208, 2},
          {209, 4},
          {210, 3},
          {211, 3},
          {421, 1},
          {422, 1}}},
        {3, 0, 0, 0, {}},
    };
    for (const ScheduleTotals& expected : cases) {
        SCOPED_TRACE(expected.stage);
        const StageSchedule schedule = stageSchedule(expected.stage);
        EXPECT_EQ(schedule.count, expected.events);
        int spawns = 0;
        std::map<int, int> perType;
        for (int i = 0; i < schedule.count; ++i) {
            // The total comes from spawnCount() and the per-type counts from the entries
            // themselves, so the two check each other: the stage 1 types add up to 56 + 20 + 6 +
            // 44 + 1 + 5 + 6 = 138.
            spawns += schedule.events[i].spawnCount();
            for (const ScheduledSpawn& spawn : schedule.events[i].spawns) {
                // Type 0 marks an entry without a spawn; counting it would put a key 0 in the map
                // and fail the comparison.
                if (spawn.what.type != 0) {
                    perType[spawn.what.type] += 1;
                }
            }
        }
        EXPECT_EQ(spawns, expected.spawns);
        EXPECT_EQ(perType, expected.spawnsPerType);
        // Stage 3 has no events, so without this guard the index would be -1.
        if (schedule.count > 0) {
            EXPECT_EQ(schedule.events[schedule.count - 1].tick, expected.lastTick);
        }
    }
}

// What one spawned slot must hold right after the script ran.
struct ExpectedSpawn {
    int type, x, y, vx, vy, frame, moveKind, attackKind;
};

struct EventCase {
    const char* name;
    int stage, tick;
    std::vector<ExpectedSpawn> spawns;
    // Kept apart from the spawn count because the two differ: stage 2 tick 855 spawns two enemies
    // and takes three attachment slots.
    int attachmentsTaken;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name;
}

class StageEventTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(StageEventTest, SpawnsIntoConsecutiveSlots) {
    const EventCase& c = GetParam();
    auto game = std::make_unique<GameState>();
    game->stage = c.stage;
    game->stageTick = c.tick;
    // Start near the ends of both rings so the wrap is part of the check.
    game->enemies.cursor = 73;
    game->attachments.cursor = 38;
    runStageScript(*game);
    const int count = static_cast<int>(c.spawns.size());
    EXPECT_EQ(game->enemies.cursor, (73 + count) % kEnemySlots);
    EXPECT_EQ(game->attachments.cursor, (38 + c.attachmentsTaken) % kAttachmentSlots);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        // Slots are filled in list order from the old cursor position, so spawn i sits at 73 + i,
        // wrapped by the ring size.
        const Enemy& e = game->enemies[(73 + i) % kEnemySlots];
        const ExpectedSpawn& s = c.spawns[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.type, s.type);
        EXPECT_EQ(e.x, s.x);
        EXPECT_EQ(e.y, s.y);
        EXPECT_EQ(e.vx, s.vx);
        EXPECT_EQ(e.vy, s.vy);
        EXPECT_EQ(e.frame, s.frame);
        EXPECT_EQ(e.moveKind, s.moveKind);
        EXPECT_EQ(e.attackKind, s.attackKind);
    }
}

// Rows follow the field order of ExpectedSpawn: the first of Stage1Tick220 is type 202 at (3200,
// 1700), velocity (-30, 20), frame 0, move kind 1, attack kind 1. Tick 221 expects nothing, so the
// event of tick 220 must not fire again one tick later.
INSTANTIATE_TEST_SUITE_P(
    Events, StageEventTest,
    ::testing::Values(
        EventCase{"Stage1Tick0Nothing", 1, 0, {}, 0},
        EventCase{"Stage1UnlistedTick", 1, 221, {}, 0},
        EventCase{"Stage1Tick60", 1, 60, {{101, 3200, 1100, 0, 0, 1, 3, 1}}, 0},
        EventCase{"Stage1Tick220",
                  1,
                  220,
                  {{202, 3200, 1700, -30, 20, 0, 1, 1},
                   {202, 3200, 420, -30, 20, 0, 1, 1},
                   {206, 3200, 770, -30, 20, 0, 1, 3}},
                  0},
        EventCase{"Stage1Tick498FourSpawns",
                  1,
                  498,
                  {{101, 3200, 830, 0, 0, 1, 2, 1},
                   {101, 3200, 1510, 0, 0, 1, 2, 1},
                   {101, 3200, 570, 0, 0, 1, 3, 1},
                   {101, 3200, 990, 0, 0, 1, 3, 1}},
                  0},
        EventCase{"Stage1Tick1020FallingCarrier", 1, 1020, {{105, 2200, -590, 0, 0, 0, 4, 2}}, 0},
        EventCase{"Stage1Tick1107", 1, 1107, {{202, 3000, -290, -30, 20, 0, 1, 1}}, 0},
        EventCase{"Stage2Tick337Hangar", 2, 337, {{421, 3200, 0, -20, 0, 0, 1, 0}}, 0},
        EventCase{"Stage2Tick667RisingBomber", 2, 667, {{106, 2500, 2120, 0, 0, 1, 6, 8}}, 1},
        EventCase{"Stage2Tick855",
                  2,
                  855,
                  {{107, 3200, 200, -10, 0, 0, 1, 12}, {102, 3200, 740, 0, 0, 1, 3, 1}},
                  3},
        EventCase{"Stage2Tick1259", 2, 1259, {{211, 3200, 640, -20, 0, 0, 1, 13}}, 0},
        EventCase{"Stage3Nothing", 3, 60, {}, 0}),
    [](const ::testing::TestParamInfo<EventCase>& caseInfo) { return caseInfo.param.name; });

}  // namespace
}  // namespace arcwing
