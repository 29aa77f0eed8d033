// The loudness plan of the game's ten sounds: what each one is for, how loud its loudest
// sample is and how loud it sounds on average, both in dB below full scale (dBFS; the
// average is the RMS level over the whole sound, as `sox FILE -n stats` reports it).
//
// Events stand on top: explosions, the bomb's missiles and blasts, the coin and the countdown.
// The volley plays up to twenty times a second while fire is held, so it sits at least 9 dB
// under the explosions, short and soft at its start; the hit sparks, nearly as frequent, sit
// under the volley. The peaks leave headroom for the real mix: the mixer adds up to eight
// channels at once, scaled by the volume (110 of 128 at the top), and one sound started
// several times in a frame adds up exactly (the boss going down with its parts, a bomb's
// blasts bursting in pairs), so the explosions' peaks are what keeps the busiest moments
// under full scale. The coin and the countdown play alone and may stand louder.
// The generator normalises each sound to its planned peak; the tests check that the average
// comes out as planned, the order between the roles, and the mix of the recorded games.
#pragma once

#include <array>

namespace soundplan {

enum class Role { Event, Explosion, Volley, Spark };

struct Level {
    const char* name;  // sounds/NAME-au.wav
    Role role;
    double peakDb;     // dBFS of the loudest sample
    double averageDb;  // dBFS, RMS over the whole sound
    const char* what;  // what the player hears it for
};

// clang-format off
inline constexpr std::array<Level, 10> kLevels{{
    // name       role             peak   average  played when
    {"coin",      Role::Event,      -8.0,  -19.5, "a credit is added"},
    {"countdown", Role::Event,     -10.0,  -23.5, "the continue countdown steps down"},
    {"blast",     Role::Explosion, -15.0,  -25.0, "a bomb's missile bursts (four a bomb)"},
    {"boom1",     Role::Explosion, -13.0,  -24.0, "a small enemy is destroyed"},
    {"boom2",     Role::Explosion, -14.0,  -24.0, "a large enemy, a boss part or the ship"},
    {"missile",   Role::Event,     -15.0,  -27.0, "a bomb is launched"},
    {"spark1",    Role::Spark,     -27.0,  -43.5, "a shot hits"},
    {"spark2",    Role::Spark,     -27.0,  -41.5, "a shot hits"},
    {"shot1",     Role::Volley,    -26.0,  -35.0, "the ship fires a volley"},
    {"shot2",     Role::Volley,    -26.0,  -37.0, "a heavier volley (loaded, not played)"},
}};
// clang-format on

// How far a generated sound's average may stray from the plan.
inline constexpr double kAverageToleranceDb = 1.0;
// The volley's average sits at least this far under every explosion's.
inline constexpr double kVolleyUnderExplosionsDb = 9.0;

// The plan itself keeps the order: every explosion 9 dB (plus the tolerance) above each
// volley, every event above each volley, every spark under each volley.
constexpr bool keepsItsOrder() {
    for (const Level& volley : kLevels) {
        if (volley.role != Role::Volley)
            continue;
        for (const Level& other : kLevels) {
            const double above = other.averageDb - volley.averageDb;
            if ((other.role == Role::Explosion &&
                 above < kVolleyUnderExplosionsDb + kAverageToleranceDb) ||
                (other.role == Role::Event && above <= 0) ||
                (other.role == Role::Spark && above >= 0))
                return false;
        }
    }
    return true;
}
static_assert(keepsItsOrder(), "the loudness plan puts a sound out of its role's place");

}  // namespace soundplan
