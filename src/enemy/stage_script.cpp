// Running a stage's schedule: on each listed stageTick the event's enemies take the next
// slots of the enemy ring, with their attachments from the attachment ring.
#include "enemy/enemy.h"
#include "enemy/stage_schedules.h"
#include "shell/game_state.h"

namespace arcwing {

void runStageScript(GameState& game) {
    const StageSchedule schedule = stageSchedule(game.stage);
    for (int i = 0; i < schedule.count; ++i) {
        const StageEvent& event = schedule.events[i];
        if (event.tick != game.stageTick) {
            continue;
        }
        for (const ScheduledSpawn& spawn : event.spawns) {
            if (spawn.what.type == 0) {
                continue;
            }
            game.enemies.take().spawn(spawn.what.type, spawn.x, spawn.y, spawn.what.vx,
                                      spawn.what.vy, spawn.what.frame, spawn.what.moveKind,
                                      spawn.what.attackKind, game.attachments);
        }
        return;
    }
}

}  // namespace arcwing
