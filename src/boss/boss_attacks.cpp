// Firing the volleys a timetable gives for a tick.
#include "boss/boss_attacks.h"

namespace arcwing {
namespace bossattack {

namespace {

// Adds the shot's offset to its origin's position in this frame, so the constant tables follow a
// moving boss or part.
void fireShot(const Shot& shot, const FiringFrame& frame, BulletPool& bullets) {
    const int origin = static_cast<int>(shot.origin);
    const int fromX = frame.originX[origin] + shot.fromX;
    const int fromY = frame.originY[origin] + shot.fromY;
    switch (shot.aim) {
        case Aim::Fixed:
            bullets.fire(shot.kind, shot.a, shot.b, fromX, fromY);
            break;
        case Aim::Ship:
            bullets.fireAimed(fromX, fromY, frame.targetX + shot.a, frame.targetY + shot.b,
                              shot.speed, shot.kind);
            break;
        case Aim::Remembered:
            bullets.fireAimed(fromX, fromY, *frame.rememberedX + shot.a,
                              *frame.rememberedY + shot.b, shot.speed, shot.kind);
            break;
        case Aim::ScreenPoint:
            bullets.fireAimed(fromX, fromY, shot.a, shot.b, shot.speed, shot.kind);
            break;
        // Stores the point through the caller's pointers for later Remembered shots, so both must
        // be set before a table uses either aim; BossPart::attack leaves them null.
        case Aim::Remember:
            *frame.rememberedX = frame.targetX;
            *frame.rememberedY = frame.targetY;
            break;
    }
}

}  // namespace

void fireDue(const Timetable& timetable, int tick, const FiringFrame& frame,
             BulletPool& bullets) {
    for (int r = 0; r < timetable.rowCount; ++r) {
        const ScheduleRow& row = timetable.rows[r];
        // A step of zero would divide by zero, so even single-tick rows carry 1. A row of 2, 44, 3
        // fires on 2, 5, 8 and so on up to 44.
        if (tick < row.first || tick > row.last || (tick - row.first) % row.step != 0) {
            continue;
        }
        // Counts firings, not ticks: for 50, 114, 2 with 16 volleys, tick 80 picks index 15 and
        // tick 82 wraps to 0.
        const Volley& volley = row.volleys[((tick - row.first) / row.step) % row.volleyCount];
        for (int s = 0; s < volley.count; ++s) {
            fireShot(volley.shots[s], frame, bullets);
        }
    }
}

}  // namespace bossattack
}  // namespace arcwing
