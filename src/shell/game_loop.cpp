// The mode machine: title with credits, stage load, play (with pause, the continue countdown,
// respawns and the end of a stage) and the game-over picture.
#include "shell/game_loop.h"

#include <algorithm>

#include "gfx/background.h"
#include "gfx/hud.h"
#include "player/collisions.h"
#include "shell/assets.h"
#include "shell/game_state.h"

namespace arcwing {
namespace {

// Runs the game one frame per call of runFrame, which picks a handler by game.mode; a handler
// changes mode by writing that field, and the next call acts on it. The title leads to the stage
// load, that to play, and play to the title or the game-over picture, which returns to the title.
// The handlers share all their state through GameState, including counters that must be reset
// together when a stage starts or a continue is bought. Buttons are often used up by clearing
// their held entry, so that one press acts once.
inline constexpr int kVolumeStep = 10;
inline constexpr int kContinueStepFrames = 19;  // a countdown step every 20 frames

// Clears the held coin button so the same press is not counted again. At kMaxCredits the sound
// still plays, but the count stays at the limit.
void addCredit(GameState& game) {
    game.input.held[ButtonCoin] = 0;
    game.credits += 1;
    playSound(game.media, Sound::Coin);
    game.credits = std::min(game.credits, kMaxCredits);
}

// A credit buys the game back: lives and bombs restored, the score's last digit counts the
// continues used.
void continueGame(GameState& game) {
    const int lastDigit = game.ship.score % 10;
    game.ship.reset(kShipCells);
    // The old score is dropped except for its last digit: 12343 becomes 4, and a score ending in 9
    // becomes 9.
    game.ship.setScore(std::min(lastDigit + 1, 9));
    game.credits -= 1;
    game.continueFrames = 0;
    game.paused = 1;
    game.continueDigit = 9;
    game.continueActive = 0;
    game.playerDown = 0;
    game.respawnTimer = kRespawnFrames;
    game.gameOverTimer = kGameOverFramesFromPlay;
}

// Draws from back to front, so the order of calls decides what covers what. The boss passes take
// the place of the enemy passes at the same depths, between the two layers of effects.
void drawPlayPicture(GameState& game) {
    drawBackground(game);
    drawRubble(game);
    if (game.bossActive) {
        drawBossGroundPass(game);
    } else {
        drawEnemies(game, kLayerGround);
    }
    drawEffects(game, kLayerGround);
    if (game.bossActive) {
        drawBossAirbornePass(game);
    } else {
        drawEnemies(game, kLayerAirborne);
        drawAttachments(game);
    }
    drawEffects(game, kLayerAirborne);
    drawWeapons(game);
    drawShip(game);
    drawBullets(game);
    drawHud(game);
}

void testContacts(GameState& game) {
    if (game.bossActive) {
        bossPhaseCollisions(game);
    } else {
        scriptPhaseCollisions(game);
    }
    bulletsAgainstShip(game);
}

void moveWorld(GameState& game) {
    moveRubble(game);
    moveShotsAndMissiles(game);
    game.bullets.update();
    // While the boss is active, the stage script and the ordinary enemies stand still.
    if (game.bossActive) {
        updateBoss(game);
    } else {
        moveEnemies(game);
        runStageScript(game);
        enemiesAttack(game);
    }
    fireStep(game);
    bombStep(game);
}

void respawnStep(GameState& game) {
    if (!game.playerDown) {
        return;
    }
    game.respawnTimer -= 1;
    // The flag and timer are reset even with no lives left; the ship just is not brought back
    // then.
    if (game.respawnTimer <= 0) {
        if (game.ship.lives > 0) {
            game.ship.respawn(game.bossActive);
        }
        game.playerDown = 0;
        game.respawnTimer = kRespawnFrames;
    }
}

void continueCountdownStep(GameState& game) {
    game.continueFrames += 1;
    // The count reaches 20 before this holds, then starts again from 0. Without any presses, ten
    // such steps take the digit from 9 to -1 in 200 calls.
    if (game.continueFrames > kContinueStepFrames) {
        playSound(game.media, Sound::Countdown);
        game.continueDigit -= 1;
        game.continueFrames = 0;
    }
    // Tested before the fire buttons, so a press that takes the digit from 0 to -1 ends the game
    // on the next call.
    if (game.continueDigit < 0) {
        game.mode = GameMode::GameOver;
    }
    // Once the digit is down to 7, each new press of fire takes a step off the countdown.
    if (game.continueDigit > 7) {
        return;
    }
    for (const int fire : {ButtonFire, ButtonFireAlt}) {
        if (game.input.held[fire]) {
            game.input.held[fire] = 0;
            game.continueDigit -= 1;
            playSound(game.media, Sound::Countdown);
        }
    }
}

void applyVolumeButtons(GameState& game) {
    if (game.media.audioOpen) {
        // Channel -1 sets all channels. It runs before the buttons are read, so a change of volume
        // is applied on the next call.
        Mix_Volume(-1, game.volume);
    }
    if (game.input.pressCount[ButtonVolumeDown] == 1 && game.volume > 0) {
        game.volume -= kVolumeStep;
    }
    if (game.input.pressCount[ButtonVolumeUp] == 1 && game.volume <= kMaxVolume - 1) {
        game.volume += kVolumeStep;
    }
}

}  // namespace

void titleFrame(GameState& game) {
    InputState& in = game.input;
    drawTitleScreen(game);
    if (in.held[ButtonModifier] && in.held[ButtonVolumeDown]) {
        game.quitRequested = 1;
    }
    if (in.held[ButtonTurn] && in.pressCount[ButtonTurn] == 1) {
        game.turnedControls = game.turnedControls ? 0 : 1;
        in.held[ButtonTurn] = 0;
    }
    if (in.held[ButtonCoin] && in.pressCount[ButtonCoin] == 1) {
        addCredit(game);
    }
    // Checked after the coin, so a credit added in this frame can start the game at once.
    if (game.credits >= 1 && in.held[ButtonStart]) {
        game.ship.reset(kShipCells);
        game.credits -= 1;
        game.sliceIndex = 0;
        game.scrollOffset = 0;
        game.stage = 1;
        game.stageTick = 0;
        game.mode = GameMode::StageLoad;
    }
}

void stageLoadFrame(GameState& game) {
    drawLoadingScreen(game);
    // Shown before the slow loading starts; otherwise the loading picture would not appear until
    // the work was done.
    presentScreen(game.media);

    game.bullets.clearAll();
    for (Enemy& enemy : game.enemies) enemy = Enemy{};
    for (Attachment& attachment : game.attachments) attachment.clear();
    for (PlayerShot& shot : game.shots) shot.clear();
    for (Missile& missile : game.missiles) missile.clear();
    for (Explosion& explosion : game.explosions) explosion.clear();
    for (Rubble& piece : game.rubble) piece.clear();
    for (Blast& blast : game.blasts) blast = Blast{};

    loadStageMedia(game.media, game.stage);
    // Passes 0 because bossActive may still be set from the previous stage; it is cleared further
    // down.
    game.ship.respawn(0);

    game.scrollOffset = 0;
    game.sliceIndex = 0;
    game.paused = 0;
    game.mode = GameMode::Play;
    game.stageTick = 0;
    game.continueActive = 0;
    game.continueDigit = 9;
    game.continueFrames = 0;
    game.playerDown = 0;
    game.respawnTimer = kRespawnFrames;
    game.gameOverTimer = kGameOverFramesFromPlay;
    game.bossDefeated = 0;
    game.stageEndFrames = 0;
    game.bossActive = 0;
}

void gameOverFrame(GameState& game) {
    drawGameOverScreen(game);
    game.gameOverTimer -= 1;
    presentScreen(game.media);
    if (game.gameOverTimer <= 0) {
        game.mode = GameMode::Title;
        // The timer is left at the title's value; stageLoadFrame and continueGame set it back to
        // the value for play.
        game.gameOverTimer = kGameOverFramesFromTitle;
    }
}

void playFrame(GameState& game) {
    InputState& in = game.input;

    // Start: continue during the countdown, otherwise pause and resume.
    bool startHandled = false;
    if (in.held[ButtonStart] && in.pressCount[ButtonStart] == 1) {
        if (game.continueActive) {
            if (game.credits >= 1) {
                continueGame(game);
                startHandled = true;
            }
        } else {
            game.paused = game.paused ? 0 : 1;
            in.held[ButtonStart] = 0;
            startHandled = true;
        }
    }
    // A coin during the countdown adds a credit and restarts the digit at 9, unless Start was
    // already acted on in this frame.
    if (!startHandled && game.continueActive && in.held[ButtonCoin] &&
        in.pressCount[ButtonCoin] == 1) {
        addCredit(game);
        game.continueDigit = 9;
        game.continueFrames = 0;
    }
    // Written before the steps below, so that the GameOver set by continueCountdownStep is not
    // overwritten.
    game.mode =
        (in.held[ButtonModifier] && in.held[ButtonAbandon]) ? GameMode::Title : GameMode::Play;

    if (!game.paused) {
        // Drawn before anything moves, so the picture shows the state the previous frame left.
        drawPlayPicture(game);
        moveShip(game);
        testContacts(game);
        // During the countdown the ship's step and the contact tests go on, but the world, the
        // gauge and the stage clock stop.
        if (!game.continueActive) {
            moveWorld(game);
        }
        advancePressCounters(in);
        if (game.bossActive) {
            clearBossFlashMarks(game);
        } else {
            clearEnemyFlashMarks(game);
        }
        if (!game.continueActive) {
            game.ship.gaugeStep(game.bossActive);
            if (!game.bossActive) {
                game.stageTick += 1;
            }
            bossAppearance(game);
        }
    }

    // These steps stand outside the pause test, so they also run on paused frames.
    respawnStep(game);
    if (game.bossDefeated) {
        endOfStageStep(game);
    }
    if (game.continueActive) {
        continueCountdownStep(game);
    }
}

void runFrame(GameState& game) {
    // Cleared on each call, so the caller must read a quit request before calling again.
    game.quitRequested = 0;
    const GameMode mode = game.mode;
    switch (mode) {
        case GameMode::Title:
            titleFrame(game);
            break;
        case GameMode::StageLoad:
            stageLoadFrame(game);
            break;
        case GameMode::Play:
            playFrame(game);
            applyVolumeButtons(game);
            break;
        case GameMode::GameOver:
            gameOverFrame(game);
            break;
    }
    presentScreen(game.media);
}

}  // namespace arcwing
