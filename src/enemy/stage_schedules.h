// The stages' enemy traffic: for each stage a list of events sorted by stageTick, each event
// one to four spawns written in the order they take their slots.
#pragma once

#include <array>
#include <cstdint>

namespace arcwing {

// Everything a spawn needs apart from where it appears. The attack kind always follows
// from the type.
struct SpawnTemplate {
    std::int32_t type;
    std::int32_t vx, vy;  // tenths of a pixel per frame
    std::int32_t frame;   // picture cell
    std::int32_t moveKind;
    std::int32_t attackKind;
};

struct ScheduledSpawn {
    SpawnTemplate what;
    std::int32_t x, y;  // tenths of a pixel
};

inline constexpr int kMaxSpawnsPerEvent = 4;

struct StageEvent {
    std::int32_t tick;  // stageTick on which the event happens
    std::array<ScheduledSpawn, kMaxSpawnsPerEvent> spawns;  // unused entries have type 0

    constexpr int spawnCount() const {
        int count = 0;
        for (const ScheduledSpawn& spawn : spawns) {
            count += spawn.what.type != 0 ? 1 : 0;
        }
        return count;
    }
};

struct StageSchedule {
    const StageEvent* events;
    int count;
};

// The schedule of stage 1 or 2; any other stage has no events.
StageSchedule stageSchedule(int stage);

}  // namespace arcwing
