// Enemy attacks: each attack kind is a timetable over the enemy's two attack timers, and one
// small runner fires whatever volley the timetable names for this frame. Enemy fire is silent
// and exactly repeatable.
#include <array>
#include <cstddef>
#include <cstdint>

#include "bullet/bullet_pool.h"
#include "enemy/enemy.h"
#include "shell/game_state.h"

namespace arcwing {
namespace {

// Where a bullet leaves the enemy.
enum class Anchor : std::int32_t {
    TopLeft,  // (x, y)
    Centre,   // the hit-box centre
    Muzzle,   // the left edge at the hit-box centre's height: (x, y + hitOffsetY)
};

enum class Action : std::int32_t {
    Remember,  // keep the ship's centre (plus an offset) as the aim point for later shots
    Aimed,     // a bullet toward a point at a given speed
    Straight,  // a bullet with a fixed velocity
};

enum class AimAt : std::int32_t { Ship, Remembered };

enum class Timer : std::int32_t { Attack, Side };

// One bullet of a volley (or the remembering of an aim point).
struct Shot {
    Action action;
    Anchor from;
    std::int32_t fromX, fromY;  // offset from the anchor, tenths of a pixel
    AimAt at;
    std::int32_t toX, toY;      // Aimed: offset from the aim point; Straight: velocity;
                                // Remember: offset kept with the ship's centre
    std::int32_t speed;         // Aimed only, tenths of a pixel per frame
    std::int32_t bulletKind;    // picture cell of the bullet
};

constexpr Shot remember(int dx, int dy) {
    return {Action::Remember, Anchor::TopLeft, 0, 0, AimAt::Ship, dx, dy, 0, 0};
}
constexpr Shot aimed(Anchor from, int fromX, int fromY, AimAt at, int toX, int toY, int speed,
                     int kind) {
    return {Action::Aimed, from, fromX, fromY, at, toX, toY, speed, kind};
}
constexpr Shot straight(Anchor from, int fromX, int fromY, int vx, int vy, int kind) {
    return {Action::Straight, from, fromX, fromY, AimAt::Ship, vx, vy, 0, kind};
}

struct Volley {
    const Shot* shots;
    std::int32_t count;
};

template <std::size_t N>
constexpr Volley volley(const std::array<Shot, N>& shots) {
    return {shots.data(), static_cast<std::int32_t>(N)};
}

using A = Anchor;
using At = AimAt;

// ---- Volleys ---------------------------------------------------------------------------

// Fighters, tanks: one shot from the nose at the ship.
inline constexpr std::array<Shot, 1> kNoseShot{{aimed(A::Muzzle, 0, 0, At::Ship, 0, 0, 80, 0)}};
// Gun posts: the same shot in the bright bullet.
inline constexpr std::array<Shot, 1> kPostShot{{aimed(A::Muzzle, 0, 0, At::Ship, 0, 0, 80, 6)}};

inline constexpr std::array<Shot, 1> kRememberShip{{remember(0, 0)}};
inline constexpr std::array<Shot, 1> kRememberShipLeft20{{remember(-20, 0)}};
inline constexpr std::array<Shot, 1> kRememberShipLeft40{{remember(-40, 0)}};

// Carrier (105): both guns at the remembered point (the lower gun mirrors the upper one about
// the carrier's centre line), then a five-way spread from the nose.
inline constexpr std::array<Shot, 2> kCarrierGuns{{
    aimed(A::TopLeft, 130, 70, At::Remembered, 0, 0, 60, 6),
    aimed(A::TopLeft, 130, 550, At::Remembered, 0, 0, 60, 6),
}};
inline constexpr std::array<Shot, 5> kCarrierSpread{{
    straight(A::Muzzle, 0, 0, -70, 0, 0),
    straight(A::Muzzle, 0, 0, -60, -40, 0),
    straight(A::Muzzle, 0, 0, -40, -60, 0),
    straight(A::Muzzle, 0, 0, -60, 40, 0),
    straight(A::Muzzle, 0, 0, -40, 60, 0),
}};

// Spread turret (206): nine guns round its centre, each aiming from its own place.
inline constexpr std::array<Shot, 9> kTurretNine{{
    aimed(A::Centre, 0, 0, At::Ship, 0, 0, 70, 0),
    aimed(A::Centre, 0, -60, At::Ship, 0, 0, 70, 0),
    aimed(A::Centre, 0, 60, At::Ship, 0, 0, 70, 0),
    aimed(A::Centre, -60, 0, At::Ship, 0, 0, 60, 0),
    aimed(A::Centre, -40, -40, At::Ship, 0, 0, 60, 0),
    aimed(A::Centre, -40, 40, At::Ship, 0, 0, 60, 0),
    aimed(A::Centre, 60, 0, At::Ship, 0, 0, 80, 0),
    aimed(A::Centre, 40, -40, At::Ship, 0, 0, 80, 0),
    aimed(A::Centre, 40, 40, At::Ship, 0, 0, 80, 0),
}};

// Twin cannon (207): two barrels at points above and below the remembered one.
inline constexpr std::array<Shot, 2> kTwinCannon{{
    aimed(A::Centre, 0, -150, At::Remembered, 180, -200, 70, 0),
    aimed(A::Centre, 0, 150, At::Remembered, 180, 500, 70, 0),
}};

// Fortress (205): two pinwheel bursts of ten, alternating, and a pair at the ship.
inline constexpr std::array<Shot, 10> kFortressBurstA{{
    straight(A::Centre, -100, 0, -50, 0, 6),
    straight(A::Centre, -80, 20, -40, 10, 6),
    straight(A::Centre, -60, 40, -30, 20, 6),
    straight(A::Centre, -40, 60, -20, 30, 6),
    straight(A::Centre, -20, 80, -10, 40, 6),
    straight(A::Centre, 100, 0, 50, 0, 6),
    straight(A::Centre, 80, -20, 40, -10, 6),
    straight(A::Centre, 60, -40, 30, -20, 6),
    straight(A::Centre, 40, -60, 20, -30, 6),
    straight(A::Centre, 20, -80, 10, -40, 6),
}};
inline constexpr std::array<Shot, 10> kFortressBurstB{{
    straight(A::Centre, 0, -100, 0, -50, 6),
    straight(A::Centre, -20, -80, -10, -40, 6),
    straight(A::Centre, -40, -60, -20, -30, 6),
    straight(A::Centre, -60, -40, -30, -20, 6),
    straight(A::Centre, -80, -20, -40, -10, 6),
    straight(A::Centre, 0, 100, 0, 50, 6),
    straight(A::Centre, 20, 80, 10, 40, 6),
    straight(A::Centre, 40, 60, 20, 30, 6),
    straight(A::Centre, 60, 40, 30, 20, 6),
    straight(A::Centre, 80, 20, 40, 10, 6),
}};
inline constexpr std::array<Shot, 2> kFortressPair{{
    aimed(A::Centre, 0, 0, At::Ship, 0, -30, 70, 6),
    aimed(A::Centre, 0, 0, At::Ship, 0, 30, 70, 6),
}};

// Bomber (106): guns above and below, aimed past the ship on either side.
inline constexpr std::array<Shot, 2> kBomberGuns{{
    aimed(A::TopLeft, 30, 90, At::Ship, 0, -120, 70, 0),
    aimed(A::TopLeft, 30, 330, At::Ship, 0, 120, 70, 0),
}};

// Walker (208): two guns either side of the remembered point.
inline constexpr std::array<Shot, 2> kWalkerGuns{{
    aimed(A::TopLeft, 60, 70, At::Remembered, 0, -110, 70, 0),
    aimed(A::TopLeft, 60, 300, At::Remembered, 0, 110, 70, 0),
}};

// Rail gun (209): upper barrel, then lower barrel.
inline constexpr std::array<Shot, 1> kRailUpper{{
    aimed(A::TopLeft, 20, 90, At::Remembered, 0, 0, 70, 6)}};
inline constexpr std::array<Shot, 1> kRailLower{{
    aimed(A::TopLeft, 20, 400, At::Remembered, 0, 0, 70, 6)}};

// Star turret (210): eight bullets out of its centre, mostly backward.
inline constexpr std::array<Shot, 8> kStarTurret{{
    straight(A::Centre, 0, 0, 20, -60, 6),
    straight(A::Centre, 0, 0, 20, 60, 6),
    straight(A::Centre, 0, 0, -20, -60, 6),
    straight(A::Centre, 0, 0, -20, 60, 6),
    straight(A::Centre, 0, 0, -50, -50, 6),
    straight(A::Centre, 0, 0, -50, 50, 6),
    straight(A::Centre, 0, 0, -60, -20, 6),
    straight(A::Centre, 0, 0, -60, 20, 6),
}};

// Heavy gunship (107): two guns P (lower) and Q (upper) each fire a pair of opposite bullets
// that turns like a propeller blade; Q turns the other way round.
inline constexpr int kPx = 210, kPy = 560, kQx = 210, kQy = 120;
constexpr std::array<Shot, 4> blades(int px1, int py1, int qx1, int qy1) {
    return {{straight(A::TopLeft, kPx, kPy, px1, py1, 0),
             straight(A::TopLeft, kPx, kPy, -px1, -py1, 0),
             straight(A::TopLeft, kQx, kQy, qx1, qy1, 0),
             straight(A::TopLeft, kQx, kQy, -qx1, -qy1, 0)}};
}
//                                                     P first      Q first
inline constexpr std::array<Shot, 4> kBlades3 = blades(-70, 0, -70, 0);
inline constexpr std::array<Shot, 4> kBlades7 = blades(-60, -30, -60, 30);
inline constexpr std::array<Shot, 4> kBlades11 = blades(-50, -50, -50, 50);
inline constexpr std::array<Shot, 4> kBlades15 = blades(-30, -60, -30, 60);
inline constexpr std::array<Shot, 4> kBlades19 = blades(0, -70, 0, 70);
inline constexpr std::array<Shot, 4> kBlades23 = blades(30, -60, 30, 60);
inline constexpr std::array<Shot, 4> kBlades27 = blades(50, -50, 50, 50);
inline constexpr std::array<Shot, 4> kBlades32 = blades(60, -30, 60, 30);
inline constexpr std::array<Shot, 5> kGunshipFan{{
    straight(A::Muzzle, 30, -30, -60, 0, 6),
    straight(A::Muzzle, 30, -30, -50, 30, 6),
    straight(A::Muzzle, 30, -30, -50, -30, 6),
    straight(A::Muzzle, 30, -30, -20, 60, 6),
    straight(A::Muzzle, 30, -30, -20, -60, 6),
}};

// Battery (211): an aimed shot with a straight one beside it, and a fan that grows by one
// pair of barrels per volley, from the middle outward.
inline constexpr std::array<Shot, 2> kBatteryCore{{
    aimed(A::TopLeft, 120, 330, At::Remembered, 0, 0, 60, 6),
    straight(A::TopLeft, 120, 330, -60, 0, 0),
}};
inline constexpr std::array<Shot, 2> kBatteryFan1{{
    straight(A::TopLeft, 140, 280, -50, -20, 0), straight(A::TopLeft, 140, 380, -50, 20, 0)}};
inline constexpr std::array<Shot, 2> kBatteryFan2{{
    straight(A::TopLeft, 160, 230, -40, -30, 0), straight(A::TopLeft, 160, 430, -40, 30, 0)}};
inline constexpr std::array<Shot, 2> kBatteryFan3{{
    straight(A::TopLeft, 180, 180, -30, -40, 0), straight(A::TopLeft, 180, 480, -30, 40, 0)}};
inline constexpr std::array<Shot, 2> kBatteryFan4{{
    straight(A::TopLeft, 200, 130, -20, -50, 0), straight(A::TopLeft, 200, 530, -20, 50, 0)}};

// ---- Timetables ------------------------------------------------------------------------

// A row fires its volley when its timer is first, first + every, ... up to last. Before the
// volley the remembered aim point moves aimStepX to the left or right. The rows of one kind
// fire in the order listed.
struct AttackRow {
    std::int32_t attackKind;
    Timer timer;
    std::int32_t first, last, every;  // timer values, frames
    std::int32_t aimStepX;            // tenths of a pixel
    Volley volley;
};

using T = Timer;

// Kinds 0 and 5 have no rows: those enemies never fire.
inline constexpr std::array<AttackRow, 33> kAttackRows{{
    // kind timer    first last every aimStep volley
    {1, T::Attack, 23, 23, 1, 0, volley(kNoseShot)},
    {2, T::Attack, 36, 36, 1, 0, volley(kRememberShip)},
    {2, T::Attack, 37, 52, 3, 0, volley(kCarrierGuns)},
    {2, T::Attack, 55, 61, 3, 0, volley(kCarrierSpread)},
    {3, T::Attack, 29, 29, 1, 0, volley(kTurretNine)},
    {4, T::Attack, 34, 34, 1, 0, volley(kRememberShip)},
    {4, T::Attack, 35, 47, 3, -60, volley(kTwinCannon)},
    {6, T::Attack, 32, 35, 3, 0, volley(kPostShot)},
    {7, T::Attack, 45, 55, 10, 0, volley(kFortressBurstA)},
    {7, T::Attack, 50, 60, 10, 0, volley(kFortressBurstB)},
    {7, T::Side, 4, 4, 1, 0, volley(kFortressPair)},
    {8, T::Attack, 20, 32, 3, 0, volley(kBomberGuns)},
    {9, T::Attack, 18, 18, 1, 0, volley(kRememberShip)},
    {9, T::Attack, 20, 30, 2, -40, volley(kWalkerGuns)},
    {10, T::Attack, 1, 15, 14, 0, volley(kRememberShipLeft40)},
    {10, T::Attack, 2, 10, 2, -40, volley(kRailUpper)},
    {10, T::Attack, 16, 24, 2, -40, volley(kRailLower)},
    {11, T::Attack, 30, 33, 3, 0, volley(kStarTurret)},
    {12, T::Attack, 3, 3, 1, 0, volley(kBlades3)},
    {12, T::Attack, 7, 7, 1, 0, volley(kBlades7)},
    {12, T::Attack, 11, 11, 1, 0, volley(kBlades11)},
    {12, T::Attack, 15, 15, 1, 0, volley(kBlades15)},
    {12, T::Attack, 19, 19, 1, 0, volley(kBlades19)},
    {12, T::Attack, 23, 23, 1, 0, volley(kBlades23)},
    {12, T::Attack, 27, 27, 1, 0, volley(kBlades27)},
    {12, T::Attack, 32, 32, 1, 0, volley(kBlades32)},
    {12, T::Side, 40, 46, 3, 0, volley(kGunshipFan)},
    {13, T::Attack, 37, 37, 1, 0, volley(kRememberShipLeft20)},
    {13, T::Attack, 38, 50, 3, -60, volley(kBatteryCore)},
    {13, T::Attack, 41, 50, 3, 0, volley(kBatteryFan1)},
    {13, T::Attack, 44, 50, 3, 0, volley(kBatteryFan2)},
    {13, T::Attack, 47, 50, 3, 0, volley(kBatteryFan3)},
    {13, T::Attack, 50, 50, 1, 0, volley(kBatteryFan4)},
}};

// How many frames each timer takes to come back to 0; 0: the timer never starts over.
struct AttackCycle {
    std::int32_t attackKind;
    std::int32_t attackFrames;
    std::int32_t sideFrames;
};

inline constexpr std::array<AttackCycle, 12> kAttackCycles{{
    // kind attack side
    {1, 24, 0},
    {2, 63, 0},
    {3, 37, 0},
    {4, 49, 0},
    {6, 37, 0},
    {7, 62, 5},
    {8, 37, 0},
    {9, 33, 0},
    {10, 30, 0},
    {11, 35, 0},
    {12, 33, 52},
    {13, 51, 0},
}};

constexpr bool rowsFitTheirCycles() {
    for (const AttackRow& row : kAttackRows) {
        const AttackCycle* cycle = nullptr;
        for (const AttackCycle& c : kAttackCycles) {
            if (c.attackKind == row.attackKind) {
                cycle = &c;
            }
        }
        if (cycle == nullptr || row.every < 1 || row.first > row.last || row.volley.count < 1) {
            return false;
        }
        const int frames = row.timer == T::Attack ? cycle->attackFrames : cycle->sideFrames;
        if (frames > 0 && row.last >= frames) {
            return false;
        }
    }
    return true;
}
static_assert(rowsFitTheirCycles(), "every volley fires inside its kind's cycle");

constexpr bool rowsGroupedByKind() {
    for (std::size_t i = 1; i < kAttackRows.size(); ++i) {
        if (kAttackRows[i - 1].attackKind > kAttackRows[i].attackKind) {
            return false;
        }
    }
    return true;
}
static_assert(rowsGroupedByKind(), "rows of one kind stay together, kinds in order");

bool onSchedule(const AttackRow& row, int timer) {
    return timer >= row.first && timer <= row.last && (timer - row.first) % row.every == 0;
}

}  // namespace

void Enemy::attack(int targetX, int targetY, BulletPool& bullets) {
    for (const AttackRow& row : kAttackRows) {
        if (row.attackKind != attackKind) {
            continue;
        }
        if (!onSchedule(row, row.timer == T::Side ? sideTick : attackTick)) {
            continue;
        }
        aimX += row.aimStepX;
        for (int i = 0; i < row.volley.count; ++i) {
            const Shot& shot = row.volley.shots[i];
            if (shot.action == Action::Remember) {
                aimX = targetX + shot.toX;
                aimY = targetY + shot.toY;
                continue;
            }
            int fromX = x + shot.fromX;
            int fromY = y + shot.fromY;
            if (shot.from == Anchor::Centre) {
                fromX += hitOffsetX;
                fromY += hitOffsetY;
            } else if (shot.from == Anchor::Muzzle) {
                fromY += hitOffsetY;
            }
            if (shot.action == Action::Straight) {
                bullets.fire(shot.bulletKind, shot.toX, shot.toY, fromX, fromY);
            } else {
                const int toX = (shot.at == AimAt::Remembered ? aimX : targetX) + shot.toX;
                const int toY = (shot.at == AimAt::Remembered ? aimY : targetY) + shot.toY;
                bullets.fireAimed(fromX, fromY, toX, toY, shot.speed, shot.bulletKind);
            }
        }
    }
    for (const AttackCycle& cycle : kAttackCycles) {
        if (cycle.attackKind != attackKind) {
            continue;
        }
        // A timer at the end of its cycle starts over: -1 now, 0 after the count below.
        if (attackTick >= cycle.attackFrames - 1) {
            attackTick = -1;
        }
        if (cycle.sideFrames > 0 && sideTick >= cycle.sideFrames - 1) {
            sideTick = -1;
        }
    }
    attackTick += 1;
    sideTick += 1;
}

void enemiesAttack(GameState& game) {
    // Every slot runs its timers, free ones too; a free slot has no pattern and stays silent.
    const int targetX = shipAimX(game.ship);
    const int targetY = shipAimY(game.ship);
    for (Enemy& enemy : game.enemies) {
        enemy.attack(targetX, targetY, game.bullets);
    }
}

}  // namespace arcwing
