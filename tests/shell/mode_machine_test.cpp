// The mode machine driven frame by frame without a screen: coins, credits, start, pause,
// continue, the countdown, abandon, the game-over timer and the volume buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "shell/game_loop.h"
#include "shell/game_state.h"

namespace arcwing {
namespace {

class ModeMachine : public ::testing::Test {
  protected:
    std::unique_ptr<GameState> owned = std::make_unique<GameState>();
    // Must stay declared after owned: members are initialised in declaration order, and this
    // reference binds to the object owned holds.
    GameState& game = *owned;

    void press(int b) { buttonDown(game.input, b); }
    void release(int b) { buttonUp(game.input, b); }
    // The release comes after the frame, so exactly one frame sees the button down. press() alone
    // changes only the input and runs nothing.
    void tap(int b) {
        press(b);
        runFrame(game);
        release(b);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runFrame(game);
    }
    unsigned sounds(Sound s) const { return game.media.soundsStarted[static_cast<int>(s)]; }

    // Title -> stage load -> play with one credit spent.
    void startGame() {
        // The coin added here is the credit Start spends, so credits inserted beforehand are left
        // over. Start is released before the stage-load frame; held on, it would pause the first
        // play frame. A failed ASSERT leaves only this helper, and the calling test carries on.
        tap(ButtonCoin);
        tap(ButtonStart);
        ASSERT_EQ(game.mode, GameMode::StageLoad);
        runFrame(game);
        ASSERT_EQ(game.mode, GameMode::Play);
    }
    // Puts the play frame into the continue countdown as if the last ship was lost.
    void loseLastShip() {
        // Sets the state directly instead of playing to a defeat. The countdown digit is left
        // alone and stands at 9 after a fresh start.
        game.ship.lives = 0;
        game.continueActive = 1;
        game.playerDown = 1;
    }
};

TEST_F(ModeMachine, CoinsAddCreditsUpToNine) {
    for (int i = 0; i < 11; ++i) tap(ButtonCoin);
    EXPECT_EQ(game.credits, 9);
    EXPECT_EQ(sounds(Sound::Coin), 11u);  // the tenth and eleventh coins still clink
    EXPECT_EQ(game.mode, GameMode::Title);
}

TEST_F(ModeMachine, HeldCoinCountsOnce) {
    press(ButtonCoin);
    frames(5);
    EXPECT_EQ(game.credits, 1);
}

TEST_F(ModeMachine, StartNeedsACredit) {
    tap(ButtonStart);
    EXPECT_EQ(game.mode, GameMode::Title);
    tap(ButtonCoin);
    tap(ButtonStart);
    EXPECT_EQ(game.mode, GameMode::StageLoad);
    EXPECT_EQ(game.credits, 0);
    EXPECT_EQ(game.stage, 1);
}

// Start is never released here, so the 0 in held comes from the game itself using up the press
// when it pauses.
TEST_F(ModeMachine, StartHeldIntoPlayPausesTheFirstPlayFrame) {
    tap(ButtonCoin);
    press(ButtonStart);
    frames(3);  // title, stage load, first play frame
    EXPECT_EQ(game.mode, GameMode::Play);
    EXPECT_EQ(game.paused, 1);
    EXPECT_EQ(game.input.held[ButtonStart], 0);
}

TEST_F(ModeMachine, TurnedControlsToggleOncePerPress) {
    press(ButtonTurn);
    frames(3);
    EXPECT_EQ(game.turnedControls, 1);
    release(ButtonTurn);
    tap(ButtonTurn);
    EXPECT_EQ(game.turnedControls, 0);
}

// Both buttons stay down while the mode is switched by hand, so the same input is tried in play
// and on the title.
TEST_F(ModeMachine, QuitCombinationOnlyOnTheTitle) {
    startGame();
    press(ButtonModifier);
    press(ButtonVolumeDown);
    runFrame(game);
    EXPECT_EQ(game.quitRequested, 0);
    game.mode = GameMode::Title;
    runFrame(game);
    EXPECT_EQ(game.quitRequested, 1);
}

TEST_F(ModeMachine, StageLoadResetsTheStage) {
    startGame();
    EXPECT_EQ(game.stageTick, 0);
    EXPECT_EQ(game.gameOverTimer, 150);
    EXPECT_EQ(game.respawnTimer, 16);
    EXPECT_EQ(game.ship.x, 400);
    EXPECT_EQ(game.ship.y, 500);
}

// The frame that lifts the pause also runs the world, hence tick + 1 after a single tap.
TEST_F(ModeMachine, PauseStopsTheWorldUntilStartAgain) {
    startGame();
    tap(ButtonStart);
    ASSERT_EQ(game.paused, 1);
    const int tick = game.stageTick;
    const int offset = game.scrollOffset;
    frames(10);
    EXPECT_EQ(game.stageTick, tick);
    EXPECT_EQ(game.scrollOffset, offset);
    tap(ButtonStart);
    EXPECT_EQ(game.paused, 0);
    EXPECT_EQ(game.stageTick, tick + 1);
}

// The two coins survive because startGame inserts and spends its own. Volume 30 differs from the
// starting 60, so a reset would show.
TEST_F(ModeMachine, AbandonReturnsToTitleKeepingCreditsAndVolume) {
    tap(ButtonCoin);
    tap(ButtonCoin);
    startGame();
    game.volume = 30;
    press(ButtonModifier);
    press(ButtonAbandon);
    runFrame(game);
    EXPECT_EQ(game.mode, GameMode::Title);
    EXPECT_EQ(game.credits, 2);
    EXPECT_EQ(game.volume, 30);
}

// A held button moves the volume by 10 each paused frame: five frames take 60 to 110, the upper
// limit. Going down, eleven frames reach 0 and the twelfth shows it stops there.
TEST_F(ModeMachine, VolumeButtonsWorkOnlyWhilePaused) {
    startGame();
    press(ButtonVolumeUp);
    frames(3);
    EXPECT_EQ(game.volume, 60);
    release(ButtonVolumeUp);
    tap(ButtonStart);
    ASSERT_EQ(game.paused, 1);
    press(ButtonVolumeUp);
    frames(5);
    EXPECT_EQ(game.volume, 110);
    frames(3);
    EXPECT_EQ(game.volume, 110);
    release(ButtonVolumeUp);
    press(ButtonVolumeDown);
    frames(12);
    EXPECT_EQ(game.volume, 0);
}

struct ContinueScoreCase {
    std::string name;
    int score, expected;
    friend std::ostream& operator<<(std::ostream& out, const ContinueScoreCase& c) {
        return out << c.name;
    }
};

// Takes the parameter through WithParamInterface because ModeMachine already derives from Test;
// TestWithParam would bring in a second Test base.
class ContinueScore : public ModeMachine,
                      public ::testing::WithParamInterface<ContinueScoreCase> {};

TEST_P(ContinueScore, LastDigitCountsTheContinues) {
    startGame();
    // startGame has spent its own coin, so the continue needs this credit and brings it back to 0.
    game.credits = 1;
    game.ship.score = GetParam().score;
    loseLastShip();
    tap(ButtonStart);
    EXPECT_EQ(game.ship.score, GetParam().expected);
    EXPECT_EQ(game.ship.lives, 3);
    EXPECT_EQ(game.continueActive, 0);
    EXPECT_EQ(game.paused, 1);  // a continue leaves the game paused
    EXPECT_EQ(game.credits, 0);
}

// A continue wipes the score down to its last digit plus one, capped at 9: 503 becomes 4, while
// 9999 stays at 9.
INSTANTIATE_TEST_SUITE_P(Digits, ContinueScore,
                         ::testing::Values(ContinueScoreCase{"EndsIn0", 12340, 1},
                                           ContinueScoreCase{"EndsIn3", 503, 4},
                                           ContinueScoreCase{"EndsIn8", 88, 9},
                                           ContinueScoreCase{"EndsIn9", 9999, 9}),
                         [](const auto& c) { return c.param.name; });

// Unlike an ordinary pause, a continue leaves the held Start in force, so the following frame
// reads it again and lifts the pause.
TEST_F(ModeMachine, HeldStartThroughAContinueUnpausesNextFrame) {
    tap(ButtonCoin);
    tap(ButtonCoin);
    startGame();
    loseLastShip();
    press(ButtonStart);
    runFrame(game);
    ASSERT_EQ(game.paused, 1);
    runFrame(game);
    EXPECT_EQ(game.paused, 0);
}

// Frame 20 brings 8 and frame 180 brings 0. The 0 then lasts its own twenty frames, so play is
// still on at frame 199 and ends at frame 200.
TEST_F(ModeMachine, CountdownStepsEveryTwentyFramesToGameOver) {
    startGame();
    loseLastShip();
    frames(19);
    EXPECT_EQ(game.continueDigit, 9);
    runFrame(game);
    EXPECT_EQ(game.continueDigit, 8);
    frames(20 * 9 - 1);
    EXPECT_EQ(game.continueDigit, 0);
    EXPECT_EQ(game.mode, GameMode::Play);
    runFrame(game);
    EXPECT_EQ(game.mode, GameMode::GameOver);
    EXPECT_EQ(sounds(Sound::Countdown), 10u);
}

// Steps at frames 20 and 40 make the digit 7 by frame 45. Start without a credit must not pause
// the game either.
TEST_F(ModeMachine, StartWithoutCreditsDoesNothingButACoinResetsTheCountdown) {
    startGame();
    loseLastShip();
    frames(45);
    ASSERT_EQ(game.continueDigit, 7);
    tap(ButtonStart);
    EXPECT_EQ(game.continueActive, 1);
    EXPECT_EQ(game.paused, 0);
    tap(ButtonCoin);
    EXPECT_EQ(game.credits, 1);
    EXPECT_EQ(game.continueDigit, 9);
    tap(ButtonStart);
    EXPECT_EQ(game.continueActive, 0);
}

// The first tap uses one frame, so 40 more make 41 and two timed steps give 7. The held press
// gives 6, and seven taps of the other fire button reach -1 with no timed step falling among them.
// A digit below 0 ends the game on the next frame, without waiting out the twenty.
TEST_F(ModeMachine, FireShortensTheCountdownFromSeven) {
    startGame();
    loseLastShip();
    tap(ButtonFire);  // at 9: no effect
    EXPECT_EQ(game.continueDigit, 9);
    frames(40);
    ASSERT_EQ(game.continueDigit, 7);
    press(ButtonFire);
    frames(4);  // holding counts once
    EXPECT_EQ(game.continueDigit, 6);
    release(ButtonFire);
    for (int i = 0; i < 7; ++i) tap(ButtonFireAlt);
    EXPECT_EQ(game.continueDigit, -1);
    runFrame(game);  // the countdown notices on its next step
    EXPECT_EQ(game.mode, GameMode::GameOver);
}

TEST_F(ModeMachine, GameOverShowsFor150FramesThenTitle) {
    startGame();
    loseLastShip();
    // Puts the countdown one frame short of its last step, so a single frame ends the game.
    game.continueDigit = 0;
    game.continueFrames = 19;
    runFrame(game);
    ASSERT_EQ(game.mode, GameMode::GameOver);
    frames(149);
    EXPECT_EQ(game.mode, GameMode::GameOver);
    runFrame(game);
    EXPECT_EQ(game.mode, GameMode::Title);
    EXPECT_EQ(game.gameOverTimer, 175);
}

// Lives remain and no continue is active, so this is a plain respawn on the 16-frame timer set by
// stage load. Moving x to 1000 makes the return to 400 visible.
TEST_F(ModeMachine, DownShipRespawnsAfter16FramesEvenWhilePaused) {
    startGame();
    tap(ButtonStart);
    ASSERT_EQ(game.paused, 1);
    game.playerDown = 1;
    game.ship.x = 1000;
    frames(15);
    EXPECT_EQ(game.playerDown, 1);
    runFrame(game);
    EXPECT_EQ(game.playerDown, 0);
    EXPECT_EQ(game.ship.x, 400);
    EXPECT_EQ(game.ship.shieldOn, 1);
}

}  // namespace
}  // namespace arcwing
