// The whole game played by the autopilot, without a screen: title, stage 1 and its boss,
// stage 2 and its boss, the game-over picture and back to the title.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "autopilot.h"
#include "shell/game_loop.h"
#include "shell/game_state.h"

namespace arcwing {
namespace {

// Plays games with scripted input and checks the course they take. playWithAutopilot is the shared
// driver: it feeds the autopilot's button presses into a fresh GameState, runs frames until the
// autopilot finishes or a limit is reached, and condenses what it saw into a GameRecord. One test
// compares that record with the expected course of a full game, the other compares two shorter
// runs with each other.
struct GameRecord {
    std::vector<GameMode> modes;  // each change of mode, starting with the title
    std::string modeTrail() const {
        std::string trail;
        for (const GameMode mode : modes) {
            trail += trail.empty() ? "" : " > ";
            trail += modeName(mode);
        }
        return trail;
    }
    std::vector<int> bossesDestroyedOnStage;
    long frames = 0;
    int continues = 0;
    bool shotFired = false;
    bool finished = false;
};

GameRecord playWithAutopilot(long frameLimit) {
    auto game = std::make_unique<GameState>();
    Autopilot autopilot;
    std::vector<AutopilotAction> actions;
    GameRecord record;
    record.modes.push_back(game->mode);
    int defeated = 0;
    int continueActive = 0;
    // The limit ends a run whose autopilot never finishes; finished then stays false and frames
    // equals the limit.
    for (; record.frames < frameLimit && !autopilot.finished(); ++record.frames) {
        actions.clear();
        autopilot.step(*game, actions);
        for (const AutopilotAction& a : actions) {
            if (a.down) {
                buttonDown(game->input, a.button);
            } else {
                buttonUp(game->input, a.button);
            }
        }
        // The buttons go in before the frame runs, so this frame already sees them; the checks
        // below read the state it leaves.
        runFrame(*game);
        if (game->mode != record.modes.back()) {
            record.modes.push_back(game->mode);
        }
        // Counts only the step from zero to nonzero, since the flag can stay set for many frames;
        // the stage is still the defeated boss's own.
        if (game->bossDefeated != 0 && defeated == 0) {
            record.bossesDestroyedOnStage.push_back(game->stage);
        }
        if (game->continueActive != 0 && continueActive == 0) {
            record.continues += 1;
        }
        // Looked at after every frame because a shot's slot may be free again by the end of the
        // run.
        for (const PlayerShot& shot : game->shots) {
            record.shotFired = record.shotFired || shot.active != 0;
        }
        defeated = game->bossDefeated;
        continueActive = game->continueActive;
    }
    record.finished = autopilot.finished();
    return record;
}

TEST(AutopilotGame, PlaysFromTheTitleThroughBothBossesBackToTheTitle) {
    const GameRecord record = playWithAutopilot(60000);
    // A ship that cannot fire is the fault this test is for, not a reason to pass.
    ASSERT_TRUE(record.shotFired) << "the autopilot's ship never fired in " << record.frames
                                  << " frames";
    EXPECT_TRUE(record.finished) << "still playing after " << record.frames << " frames";
    EXPECT_EQ(record.modeTrail(), "Title > StageLoad > Play > StageLoad > Play > GameOver > Title");
    EXPECT_EQ(record.bossesDestroyedOnStage, (std::vector<int>{1, 2}));
    RecordProperty("frames", static_cast<int>(record.frames));
    RecordProperty("continues", record.continues);
}

TEST(AutopilotGame, SameGameEveryTime) {
    const GameRecord first = playWithAutopilot(4000);
    const GameRecord second = playWithAutopilot(4000);
    EXPECT_EQ(first.modeTrail(), second.modeTrail());
    EXPECT_EQ(first.continues, second.continues);
}

}  // namespace
}  // namespace arcwing
