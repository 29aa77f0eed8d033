// The ship's weapons: volleys and their auto-repeat, flight, bombs and the bomb lock, and how
// blasts, missiles and shots are drawn.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "effects/cell_probe.h"
#include "shell/game_state.h"

namespace arcwing {
namespace {

using testing::Cell;
using testing::kNothing;

// Reads a running total, not a per-frame count: a test that wants what one step did must take the
// total before and after and subtract, as the auto-repeat test does.
unsigned soundCount(const GameState& game, Sound sound) {
    return game.media.soundsStarted[static_cast<int>(sound)];
}

// Each row starts the cursor at a chosen slot and lists where the three shots must land. With 30
// slots, a volley from cursor 28 takes 28, 29 and 0 and leaves the cursor at 1, so the wrap has to
// be made for each shot, not once for the volley.
struct VolleyCase {
    const char* name;
    int cursor;
    std::array<int, 3> slots;  // centre, upper, lower
    int endCursor;
};

class Volley : public ::testing::TestWithParam<VolleyCase> {};

TEST_P(Volley, FillsThreeSlotsFromTheCursor) {
    const VolleyCase& c = GetParam();
    GameState game;
    game.ship.x = 1000;
    game.ship.y = 800;
    game.shots.cursor = c.cursor;
    buttonDown(game.input, ButtonFire);
    fireStep(game);

    struct Expected {
        int vx, vy, x, y;
    };
    // Positions are the ship's plus fixed offsets: from (1000, 800) the shots start 270 to the
    // right and 70, 40 or 100 down. The order follows the slots, so the straight, faster shot must
    // be launched first.
    const std::array<Expected, 3> expected{{
        {200, 0, 1270, 870},
        {180, -20, 1270, 840},
        {180, 20, 1270, 900},
    }};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PlayerShot& shot = game.shots[c.slots[i]];
        EXPECT_EQ(shot.active, 1);
        EXPECT_EQ(shot.vx, expected[i].vx);
        EXPECT_EQ(shot.vy, expected[i].vy);
        EXPECT_EQ(shot.x, expected[i].x);
        EXPECT_EQ(shot.y, expected[i].y);
    }
    EXPECT_EQ(game.shots.cursor, c.endCursor);
    EXPECT_EQ(soundCount(game, Sound::Shot1), 1u);
    // Counts active shots over the whole pool, which shows that no fourth slot was touched.
    int active = 0;
    for (const PlayerShot& shot : game.shots) {
        active += shot.active;
    }
    EXPECT_EQ(active, 3);
}

INSTANTIATE_TEST_SUITE_P(Weapons, Volley,
                         ::testing::Values(VolleyCase{"FromZero", 0, {0, 1, 2}, 3},
                                           VolleyCase{"EndsAtTheLastSlot", 27, {27, 28, 29}, 0},
                                           VolleyCase{"WrapsAfterTwo", 28, {28, 29, 0}, 1},
                                           VolleyCase{"WrapsAfterOne", 29, {29, 0, 1}, 2}),
                         [](const ::testing::TestParamInfo<VolleyCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(Volley, EleventhVolleyReusesTheFirstVolleysSlots) {
    GameState game;
    for (int volley = 0; volley < 11; ++volley) {
        // A different height for each volley marks who wrote a slot. Ten volleys fill slots 0 to
        // 29, so the eleventh, fired at height 1000, overwrites slot 0, while slot 3 still holds
        // the second volley's 100 + 70. The cursor ends at 33 - 30 = 3.
        game.ship.y = 100 * volley;
        // Releasing first makes each pass a new press. The press counters are not advanced in this
        // loop, so the three-frame repeat plays no part.
        buttonUp(game.input, ButtonFire);
        buttonDown(game.input, ButtonFire);
        fireStep(game);
    }
    EXPECT_EQ(game.shots[0].y, 1000 + 70);
    EXPECT_EQ(game.shots[3].y, 100 + 70);
    EXPECT_EQ(game.shots.cursor, 3);
}

struct ButtonEvent {
    int frame, button;
    bool down;
};

// The events are button changes applied at the start of their frame; volleyFrames lists the frames
// out of 0 to 11 that must fire. Each button keeps its own beat: one pressed in frame 0 gives 0,
// 3, 6, 9 and another pressed in frame 1 gives 1, 4, 7, 10, and the row expects both sets merged.
struct RepeatCase {
    const char* name;
    std::vector<ButtonEvent> events;
    std::vector<int> volleyFrames;
};

class AutoRepeat : public ::testing::TestWithParam<RepeatCase> {};

// Frames run the fire step and then advance the press counters, as the play frame does.
TEST_P(AutoRepeat, VolleysOnThePressFrameAndEveryThirdFrame) {
    const RepeatCase& c = GetParam();
    GameState game;
    std::vector<int> fired;
    for (int frame = 0; frame < 12; ++frame) {
        for (const ButtonEvent& event : c.events) {
            if (event.frame == frame) {
                if (event.down) {
                    buttonDown(game.input, event.button);
                } else {
                    buttonUp(game.input, event.button);
                }
            }
        }
        const unsigned before = soundCount(game, Sound::Shot1);
        const int cursorBefore = game.shots.cursor;
        fireStep(game);
        advancePressCounters(game.input);
        const unsigned volleys = soundCount(game, Sound::Shot1) - before;
        // Two fire buttons on the same beat must still give one volley. The list of fired frames
        // could not show a double volley, so it is ruled out here.
        ASSERT_LE(volleys, 1u) << "frame " << frame;
        if (volleys == 1) {
            fired.push_back(frame);
            // Ties the sound to the shots: a frame with the sound must move the cursor by three,
            // and a silent frame must leave it alone.
            EXPECT_EQ(game.shots.cursor, (cursorBefore + 3) % kShotSlots);
        } else {
            EXPECT_EQ(game.shots.cursor, cursorBefore);
        }
    }
    EXPECT_EQ(fired, c.volleyFrames);
}

INSTANTIATE_TEST_SUITE_P(
    Weapons, AutoRepeat,
    ::testing::Values(
        RepeatCase{"HoldFire", {{0, 12, true}}, {0, 3, 6, 9}},
        RepeatCase{"HoldOtherFire", {{2, 17, true}}, {2, 5, 8, 11}},
        RepeatCase{"Tap", {{0, 12, true}, {1, 12, false}}, {0}},
        RepeatCase{"BothTogetherOneVolleyAFrame", {{0, 12, true}, {0, 17, true}}, {0, 3, 6, 9}},
        RepeatCase{
            "SecondButtonOffTheBeat", {{0, 12, true}, {1, 17, true}}, {0, 1, 3, 4, 6, 7, 9, 10}},
        RepeatCase{"PressAgainRestartsTheBeat",
                   {{0, 12, true}, {2, 12, false}, {4, 12, true}},
                   {0, 4, 7, 10}},
        RepeatCase{"BombButtonDoesNotFire", {{0, 15, true}}, {}}),
    [](const ::testing::TestParamInfo<RepeatCase>& row) { return std::string(row.param.name); });

TEST(Volley, NoneWhileTheShipIsDown) {
    GameState game;
    game.playerDown = 1;
    buttonDown(game.input, ButtonFire);
    fireStep(game);
    EXPECT_EQ(soundCount(game, Sound::Shot1), 0u);
    EXPECT_EQ(game.shots.cursor, 0);
    EXPECT_EQ(game.shots[0].active, 0);
}

// Launching does not check the screen edge: the centre shot is live at 3260, which is the ship's
// limit plus 270. The move then carries it to 3460 and the other two to 3440, and each slot is
// cleared back to position zero.
TEST(Volley, FiredFromTheRightLimitLeavesAtItsFirstMove) {
    GameState game;
    game.ship.x = kShipMaxX;
    buttonDown(game.input, ButtonFire);
    fireStep(game);
    EXPECT_EQ(game.shots[0].x, 3260);
    EXPECT_EQ(game.shots[0].active, 1);
    moveShotsAndMissiles(game);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(game.shots[slot].active, 0);
        EXPECT_EQ(game.shots[slot].x, 0);
        EXPECT_EQ(game.shots[slot].y, 0);
    }
}

// A bomb from a ship at (400, 1000) with two bombs, no shield, and enemy bullets flying.
class Bomb : public ::testing::Test {
  protected:
    // SetUp does not set the number of bombs, so the tests that expect one or none left rely on a
    // new GameState starting with two.
    GameState game;

    void SetUp() override {
        game.ship.x = 400;
        game.ship.y = 1000;
        game.ship.shieldOn = 0;
        game.ship.shieldTimer = 0;
        // Starting this late makes the 30 bullets run over the end of the pool, so a bomb has to
        // clear slots at both ends of it.
        game.bullets.cursor = 840;
        for (int i = 0; i < 30; ++i) {
            game.bullets.fire(6, -20, 10, 1500 + i, 900);
        }
    }

    int activeBullets() const {
        int count = 0;
        for (const EnemyBullet& bullet : game.bullets.slots) {
            count += bullet.active;
        }
        return count;
    }

    // The collision step's part in a bomb's life: a missile may strike, and each live blast
    // ticks once.
    void collisions(int frame, int strikeFrame, int strikeSlot) {
        if (frame == strikeFrame) {
            Missile& missile = game.missiles[strikeSlot];
            // The position is taken before clear() empties the slot. Going through whole pixels
            // drops the last digit, and the blast starts 210 units up and left of the missile. In
            // the row that strikes slot 1 in frame 3, two moves have brought it from (670, 1100)
            // to (1050, 1080), so the blast starts at (840, 870).
            const int mx = toPixels(missile.x), my = toPixels(missile.y);
            missile.clear();
            game.blasts[strikeSlot].start(mx * 10 - 210, my * 10 - 210);
        }
        // This runs after the strike, so a new blast has its first tick in the frame it starts;
        // the second-bomb frames below depend on that. The timer test keeps a finished blast from
        // counting below zero.
        for (Blast& blast : game.blasts) {
            if (blast.timer > 0) {
                blast.tick();
            }
        }
    }
};

TEST_F(Bomb, LaunchesFourMissilesClearsBulletsAndRaisesTheShield) {
    game.input.held[ButtonBombAlt] = 1;
    bombStep(game);

    struct Expected {
        int cell, vx, vy, x, y;
    };
    // The missiles start 270 right of the ship and 100 apart downwards, and fan out: the outer two
    // are slower forwards and steeper, and the cell follows the direction (up, level, down).
    const std::array<Expected, 4> expected{{
        {0, 160, -30, 670, 1000},
        {1, 190, -10, 670, 1100},
        {1, 190, 10, 670, 1200},
        {2, 160, 30, 670, 1300},
    }};
    for (int slot = 0; slot < kMissileSlots; ++slot) {
        SCOPED_TRACE(slot);
        const Missile& missile = game.missiles[slot];
        EXPECT_EQ(missile.active, 1);
        EXPECT_EQ(missile.cell, expected[slot].cell);
        EXPECT_EQ(missile.vx, expected[slot].vx);
        EXPECT_EQ(missile.vy, expected[slot].vy);
        EXPECT_EQ(missile.x, expected[slot].x);
        EXPECT_EQ(missile.y, expected[slot].y);
    }
    EXPECT_EQ(activeBullets(), 0);
    // 840 plus 30 bullets is 870, which wraps to 20 in a pool of 850. The bomb clears the bullets
    // but leaves the cursor where firing had brought it.
    EXPECT_EQ(game.bullets.cursor, 20);
    EXPECT_EQ(game.ship.bombs, 1);
    EXPECT_EQ(game.ship.shieldOn, 1);
    EXPECT_EQ(game.ship.shieldTimer, 90);
    EXPECT_EQ(game.bombLock, 1);
    EXPECT_EQ(soundCount(game, Sound::Missile), 1u);
}

// The timer is set to the full 90, not added to: 12 left over does not make 102.
TEST_F(Bomb, RestartsARunningShield) {
    game.ship.shieldOn = 1;
    game.ship.shieldTimer = 12;
    game.input.held[ButtonBomb] = 1;
    bombStep(game);
    EXPECT_EQ(game.ship.shieldTimer, 90);
}

struct NoBombCase {
    const char* name;
    int bombs, playerDown, bombLock, held;
    int lockAfter;
};

// Bomb is already a gtest fixture, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class NoBomb : public Bomb, public ::testing::WithParamInterface<NoBombCase> {};

TEST_P(NoBomb, LeavesEverythingAsItWas) {
    const NoBombCase& c = GetParam();
    game.ship.bombs = c.bombs;
    game.playerDown = c.playerDown;
    game.bombLock = c.bombLock;
    game.input.held[ButtonBomb] = c.held;
    bombStep(game);
    for (const Missile& missile : game.missiles) {
        EXPECT_EQ(missile.active, 0);
    }
    EXPECT_EQ(activeBullets(), 30);
    EXPECT_EQ(game.ship.bombs, c.bombs);
    EXPECT_EQ(game.ship.shieldOn, 0);
    EXPECT_EQ(soundCount(game, Sound::Missile), 0u);
    EXPECT_EQ(game.bombLock, c.lockAfter);
}

// A lock left over with nothing alive is released at the end of the step, so the bomb
// comes one frame later.
INSTANTIATE_TEST_SUITE_P(
    Weapons, NoBomb,
    ::testing::Values(NoBombCase{"NoBombsLeft", 0, 0, 0, 1, 0},
                      NoBombCase{"ShipDown", 2, 1, 0, 1, 0},
                      NoBombCase{"ButtonNotHeld", 2, 0, 0, 0, 0},
                      NoBombCase{"StaleLockReleasedAfterwards", 2, 0, 1, 1, 0}),
    [](const ::testing::TestParamInfo<NoBombCase>& row) { return std::string(row.param.name); });

struct LockCase {
    const char* name;
    int strikeFrame;  // -1: every missile flies off the screen
    int strikeSlot;
    int secondBombFrame;
};

class BombLock : public Bomb, public ::testing::WithParamInterface<LockCase> {};

// Frame 0 launches the first bomb with the button held throughout; each later frame runs the
// collision step's part, the flight and the bomb step. From (400, 1000) the missiles are all
// off the screen after 16 moves; a blast lives through 40 collision steps.
TEST_P(BombLock, TheNextBombWaitsForEveryMissileAndBlast) {
    const LockCase& c = GetParam();
    game.input.held[ButtonBomb] = 1;
    bombStep(game);
    ASSERT_EQ(game.bombLock, 1);
    int secondBomb = -1;
    for (int frame = 1; frame < 100 && secondBomb < 0; ++frame) {
        // The order fixes the expected frames. Without a strike, the 16th move is in frame 16,
        // whose bomb step releases the lock at its end, so the next bomb comes in frame 17. A
        // strike in frame 3 ticks in frames 3 to 42, which gives 43; one in frame 15 lasts to 54,
        // which gives 55.
        collisions(frame, c.strikeFrame, c.strikeSlot);
        moveShotsAndMissiles(game);
        bombStep(game);
        // The launch sound marks the second bomb. The loop stops there, so the lock checked below
        // is the one that bomb has just set.
        if (soundCount(game, Sound::Missile) == 2) {
            secondBomb = frame;
        }
    }
    EXPECT_EQ(secondBomb, c.secondBombFrame);
    EXPECT_EQ(game.ship.bombs, 0);
    EXPECT_EQ(game.bombLock, 1);
}

INSTANTIATE_TEST_SUITE_P(Weapons, BombLock,
                         ::testing::Values(LockCase{"MissilesFlyOff", -1, 0, 17},
                                           LockCase{"BlastOutlivesTheMissiles", 3, 1, 43},
                                           LockCase{"LateStrike", 15, 0, 55}),
                         [](const ::testing::TestParamInfo<LockCase>& row) {
                             return std::string(row.param.name);
                         });

struct MissileExitCase {
    const char* name;
    int shipY;
    std::array<bool, 4> aliveAfterFirstMove;
};

// The bottom missile starts 300 below the ship and moves 30 down, so a ship at 2070 puts it at
// 2400, still alive, and one at 2071 puts it at 2401, gone. At the top, a ship at 20 sends the
// first missile to -10, gone at once.
class MissileExit : public ::testing::TestWithParam<MissileExitCase> {};

// Missiles launched beyond the bottom edge (ship low on the screen) are gone at their first
// move; one that lands exactly on the edge flies on.
TEST_P(MissileExit, FirstMove) {
    const MissileExitCase& c = GetParam();
    GameState game;
    game.ship.y = c.shipY;
    game.input.held[ButtonBomb] = 1;
    bombStep(game);
    moveShotsAndMissiles(game);
    for (int slot = 0; slot < kMissileSlots; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(game.missiles[slot].active != 0, c.aliveAfterFirstMove[slot]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Weapons, MissileExit,
    ::testing::Values(
        MissileExitCase{"MiddleOfTheScreen", 1000, {true, true, true, true}},
        MissileExitCase{"LowestShipThirdLandsOnTheEdge", kShipMaxY, {true, true, true, false}},
        MissileExitCase{"BottomMissileLandsOnTheEdge", 2070, {true, true, true, true}},
        MissileExitCase{"BottomMissileJustOut", 2071, {true, true, true, false}},
        MissileExitCase{"TopMissileLeavesAtOnce", 20, {false, true, true, true}}),
    [](const ::testing::TestParamInfo<MissileExitCase>& row) {
        return std::string(row.param.name);
    });

class WeaponDrawing : public ::testing::Test {
  protected:
    testing::DrawnGame drawn;
    // Bound to the game inside drawn, so it must stay declared after it: members are initialised
    // in order of declaration.
    GameState& game = *drawn.game;

    void SetUp() override {
        drawn.paint(Image::Blast, 1, 4, 64, 64);
        drawn.paint(Image::PlayerMissile, 1, 3, 21, 10);
        drawn.paint(Image::PlayerShot, 1, 1, 16, 4);
    }
};

// The blast's frame advances with each draw, not with its timer. Every second draw shows cell 0
// and those between step through 1, 2 and 3, so the pattern repeats after six draws and the
// seventh shows the return to 1.
TEST_F(WeaponDrawing, BlastFlickersBetweenItsFirstCellAndTheOthers) {
    game.blasts[2].start(1000, 500);  // pixel (100, 50)
    std::vector<int> rows;
    for (int frame = 0; frame < 7; ++frame) {
        drawn.blank();
        drawWeapons(game);
        rows.push_back(drawn.cellAt(100, 50).row);
    }
    // Source rows 64, 0, 128, 0, 192, 0, 64.
    EXPECT_EQ(rows, (std::vector<int>{1, 0, 2, 0, 3, 0, 1}));
    EXPECT_EQ(game.blasts[2].timer, 40);  // drawing does not age a blast
}

TEST_F(WeaponDrawing, ExpiredBlastIsNotDrawn) {
    game.blasts[0].start(1000, 500);
    // Set after start(), which gives the blast its full timer. The frame must stay 0 as well: an
    // expired blast is skipped before its flicker advances.
    game.blasts[0].timer = 0;
    drawn.blank();
    drawWeapons(game);
    EXPECT_EQ(drawn.cellAt(100, 50), kNothing);
    EXPECT_EQ(game.blasts[0].frame, 0);
}

TEST_F(WeaponDrawing, MissilesShowTheirCellAndShotsTheirWholePicture) {
    game.missiles[0].launch(1, 0, 160, -30, 500, 500);
    game.missiles[3].launch(1, 2, 160, 30, 500, 1000);
    // The first argument is the active flag, so this missile has a position and a cell but must
    // leave pixel (50, 150) empty.
    game.missiles[1].launch(0, 1, 190, -10, 500, 1500);
    // The last slot shows that drawing reaches the end of the pool. Position (2005, 2009) is cut
    // down, not rounded, to pixel (200, 200), so the 16 by 4 picture ends at (215, 203).
    game.shots[29].launch(1, 200, 0, 2005, 2009);
    drawn.blank();
    drawWeapons(game);
    EXPECT_EQ(drawn.cellAt(50, 50), (Cell{0, 0}));
    EXPECT_EQ(drawn.cellAt(50, 100), (Cell{0, 2}));
    // Missile cells are 10 pixels high: row 109 is the last of the one drawn at 100, and row 110
    // must be background, or the next cell of the sheet has leaked in.
    EXPECT_EQ(drawn.cellAt(50, 109), (Cell{0, 2}));
    EXPECT_EQ(drawn.cellAt(50, 110), kNothing);
    EXPECT_EQ(drawn.cellAt(50, 150), kNothing);
    EXPECT_EQ(drawn.cellAt(200, 200), (Cell{0, 0}));
    EXPECT_EQ(drawn.cellAt(215, 203), (Cell{0, 0}));
}

}  // namespace
}  // namespace arcwing
