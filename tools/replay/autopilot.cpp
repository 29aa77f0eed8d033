// The autopilot: coin and start on the title screen, then fly level with the nearest target
// while firing, bomb when a bullet is about to hit, and pay to continue whenever the
// countdown runs.
#include "autopilot.h"

#include <climits>
#include <cstdlib>

namespace arcwing {

namespace {

// Where the autopilot likes the ship's left edge: well clear of both bosses, whose parts
// reach no further left than about 120 pixels.
constexpr int kSafeMinX = 300, kSafeMaxX = 700;  // tenths of a pixel
// Lined up when the ship's centre is this close to the target's centre.
constexpr int kLineUpSlack = 40;
// With no target in sight the ship waits in the middle of the screen.
constexpr int kRestY = 1200;
// Bullets are followed this many frames ahead; a hit within kBombFrames sets off a bomb.
constexpr int kLookAhead = 12;
constexpr int kBombFrames = 3;
// Margin round the ship's 8 x 8 hit square when reading the bullets ahead, pixels.
constexpr int kDodgeMargin = 6;

struct Threat {
    int frames = INT_MAX;  // until the first bullet arrives
    int fromY = 0;         // that bullet's centre then, tenths
};

// The first bullet that will cross the ship's square if the ship stays where it is.
Threat nearestThreat(const GameState& game) {
    const PixelBox box = shipHitBox(game.ship);
    Threat threat;
    for (const EnemyBullet& b : game.bullets.slots) {
        if (b.active == 0) {
            continue;
        }
        for (int k = 0; k <= kLookAhead && k < threat.frames; ++k) {
            const int u = toPixels(b.x + k * b.vx) + 3;
            const int v = toPixels(b.y + k * b.vy) + 3;
            if (u > box.left - kDodgeMargin && u < box.right + kDodgeMargin &&
                v > box.top - kDodgeMargin && v < box.bottom + kDodgeMargin) {
                threat.frames = k;
                threat.fromY = b.y + k * b.vy + 30;
                break;
            }
        }
    }
    return threat;
}

// The height to fly at: the boss (or its nearest live part) in the boss phase, otherwise the
// nearest live enemy ahead of the ship.
int targetY(const GameState& game) {
    const int shipX = game.ship.x;
    if (game.bossActive != 0) {
        if (game.boss.life > 0) {
            return game.boss.hitCentreY();
        }
        return kRestY;
    }
    int bestX = INT_MAX;
    int bestY = kRestY;
    for (const Enemy& enemy : game.enemies) {
        if (enemy.hitPoints <= 0) {
            continue;
        }
        const int cx = enemy.hitCentreX();
        if (cx > shipX + 300 && cx < kFieldWidth && cx < bestX) {
            bestX = cx;
            bestY = enemy.hitCentreY();
        }
    }
    return bestY;
}

}  // namespace

void Autopilot::set(int button, bool down, std::vector<AutopilotAction>& out) {
    if (down_[static_cast<std::size_t>(button)] != down) {
        down_[static_cast<std::size_t>(button)] = down;
        out.push_back({button, down});
    }
}

void Autopilot::releaseAll(std::vector<AutopilotAction>& out) {
    for (int b = 0; b < kButtonCount; ++b) {
        set(b, false, out);
    }
}

void Autopilot::step(const GameState& game, std::vector<AutopilotAction>& out) {
    if (finished_) {
        releaseAll(out);
        return;
    }
    // A press the game has consumed (it clears the held flag) is let go here, so that the
    // next press of that button starts from up, as it must to be seen.
    for (int b = ButtonStart; b <= ButtonFireAlt; ++b) {
        if (down_[static_cast<std::size_t>(b)] &&
            game.input.held[static_cast<std::size_t>(b)] == 0) {
            set(b, false, out);
        }
    }
    switch (game.mode) {
        case GameMode::Title:
            if (sawGameOver_) {
                finished_ = true;
                releaseAll(out);
                return;
            }
            if (down_[ButtonCoin] || down_[ButtonStart]) {
                releaseAll(out);
            } else if (game.credits == 0) {
                set(ButtonCoin, true, out);
            } else {
                set(ButtonStart, true, out);
            }
            return;
        case GameMode::StageLoad:
            // Start must be up before the first play frame, or that frame pauses.
            releaseAll(out);
            return;
        case GameMode::GameOver:
            sawGameOver_ = true;
            releaseAll(out);
            return;
        case GameMode::Play:
            play(game, out);
            return;
    }
}

void Autopilot::play(const GameState& game, std::vector<AutopilotAction>& out) {
    if (game.continueActive != 0) {
        // Fire would count the digit down: hands off everything but coin and start.
        for (int b = 0; b < kButtonCount; ++b) {
            if (b != ButtonCoin && b != ButtonStart) {
                set(b, false, out);
            }
        }
        if (down_[ButtonCoin] || down_[ButtonStart]) {
            set(ButtonCoin, false, out);
            set(ButtonStart, false, out);
        } else if (game.credits == 0) {
            set(ButtonCoin, true, out);
        } else {
            set(ButtonStart, true, out);
        }
        return;
    }
    if (game.paused != 0) {
        // A continue leaves the game paused: a fresh press of start resumes.
        for (int b = 0; b < kButtonCount; ++b) {
            if (b != ButtonStart) {
                set(b, false, out);
            }
        }
        set(ButtonStart, !down_[ButtonStart], out);
        return;
    }
    set(ButtonStart, false, out);
    set(ButtonCoin, false, out);
    set(ButtonFire, true, out);  // held: a volley now and every third frame
    fly(game, out);
}

void Autopilot::fly(const GameState& game, std::vector<AutopilotAction>& out) {
    const PlayerShip& ship = game.ship;
    const int centreY = shipAimY(ship);

    bool up = false, downward = false, left = false, right = false;
    const Threat threat = nearestThreat(game);
    if (threat.frames <= kLookAhead && ship.shieldOn == 0) {
        // Step out of the bullet's way, toward the roomier side.
        const bool roomAbove = ship.y > kShipMinY + 200;
        const bool roomBelow = ship.y < kShipMaxY - 200;
        if ((threat.fromY >= centreY && roomAbove) || !roomBelow) {
            up = true;
        } else {
            downward = true;
        }
    } else {
        const int dy = targetY(game) - centreY;
        up = dy < -kLineUpSlack;
        downward = dy > kLineUpSlack;
    }
    left = ship.x > kSafeMaxX;
    right = ship.x < kSafeMinX;

    set(ButtonUp, up, out);
    set(ButtonDown, downward, out);
    set(ButtonLeft, left, out);
    set(ButtonRight, right, out);

    // Bomb only when the dodge comes too late; the bomb clears the bullets and shields.
    const bool bomb = threat.frames <= kBombFrames && ship.shieldOn == 0 && ship.bombs > 0 &&
                      game.bombLock == 0 && game.playerDown == 0 && !down_[ButtonBomb];
    set(ButtonBomb, bomb, out);
}

}  // namespace arcwing
