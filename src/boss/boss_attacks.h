// The machinery every boss attack runs on: a volley is a short list of bullets, a timetable
// says on which ticks of a timer which volley leaves and when the timer starts over.
// The body's patterns and the parts' attacks are tables of these.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "bullet/bullet_pool.h"

namespace arcwing {
namespace bossattack {

// The point a bullet's start is measured from.
enum class Origin : std::uint8_t {
    Boss,         // the body's top-left
    BossCluster,  // the stage-1 body's cluster centre: (x + 20, y + hitOffsetY - 30)
    PartCentre,   // a part's hit centre
    Part,         // a part's top-left
    Screen,       // the screen's top-left: walls that enter from the edges
};
inline constexpr int kOrigins = 5;

// How a bullet's velocity is found.
enum class Aim : std::uint8_t {
    Fixed,        // (a, b) is the velocity
    Ship,         // aimed at the ship's centre + (a, b)
    Remembered,   // aimed at the point remembered by Remember + (a, b)
    ScreenPoint,  // aimed at the screen point (a, b)
    Remember,     // fires nothing: remembers where the ship is now
};

struct Shot {
    Origin origin;
    std::int32_t fromX, fromY;  // start, from the origin, tenths of a pixel
    Aim aim;
    std::int32_t a, b;          // velocity or aim point, see Aim
    std::int32_t speed;         // aimed bullets, tenths of a pixel per frame
    std::int32_t kind;          // bullet picture 0..7
};

struct Volley {
    const Shot* shots;
    int count;
};

// Ticks first, first + step, ... up to last fire a volley; with several volleys the row walks
// through them in turn, wrapping.
struct ScheduleRow {
    int first, last, step;
    const Volley* volleys;
    int volleyCount;
};

inline constexpr int kNever = INT_MAX;

// The ticks of one timer. When the tick is restartAt or more, the next frame reads restartTo.
struct Timetable {
    const ScheduleRow* rows;
    int rowCount;
    int restartAt;
    int restartTo;
};

// Where the volleys of one attacker are fired from and at, in one frame.
struct FiringFrame {
    std::array<int, kOrigins> originX{};
    std::array<int, kOrigins> originY{};
    int targetX = 0, targetY = 0;
    std::int32_t* rememberedX = nullptr;
    std::int32_t* rememberedY = nullptr;
};

template <std::size_t N>
constexpr Volley volleyOf(const std::array<Shot, N>& shots) {
    return Volley{shots.data(), static_cast<int>(N)};
}

template <std::size_t N>
constexpr Timetable timetableOf(const std::array<ScheduleRow, N>& rows, int restartAt,
                                int restartTo) {
    return Timetable{rows.data(), static_cast<int>(N), restartAt, restartTo};
}

inline constexpr Timetable kIdleTimetable{nullptr, 0, kNever, 0};

// Fires every volley the timetable gives for tick, rows in order.
void fireDue(const Timetable& timetable, int tick, const FiringFrame& frame,
             BulletPool& bullets);

// The tick the timer reads in the next frame.
constexpr int nextTick(const Timetable& timetable, int tick) {
    return tick >= timetable.restartAt ? timetable.restartTo : tick + 1;
}

// A velocity or an offset.
struct Vec {
    int x, y;
};

}  // namespace bossattack
}  // namespace arcwing
