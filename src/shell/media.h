// The pictures and sounds the game has loaded, and the screen they are drawn on.
#pragma once

#include <SDL_mixer.h>

#include <array>
#include <cstdint>

#include "gfx/draw.h"
#include "shell/sdl_compat.h"

namespace arcwing {

// Fixed pictures, in the order they are loaded at start-up.
enum class Image : int {
    Control,        // control help on the title screen, three bands
    Credits,        // "CREDITS" caption
    Numeral,        // small digits, cells 10 rows high
    LargeNumeral,   // large digits, cells 18 x 13
    Loading,        // "LOADING" caption
    EnemyBullet,    // enemy bullets, cells 6 rows high, one per kind
    Boom1,          // small explosion, 4 x 4 cells of 32 x 32
    Boom2,          // large explosion, 4 x 4 cells of 64 x 64
    PlayerShot,     // player shot
    PlayerMissile,  // missiles, cells 10 rows high
    Ship,           // player ship, 6 cells 30 rows high
    Shield,         // shield, 6 cells 40 rows high
    Spark,          // spark, cells 12 x 12
    HitGauge,       // frame of the hit gauge
    Hit,            // "HIT" caption
    Rest,           // remaining-ship icon
    BombLeft,       // remaining-bomb icon
    BossLife,       // frame of the boss life bar: top cap, body, bottom cap
    Continue,       // "CONTINUE" caption
    GameOver,       // "GAME OVER" picture
    Rubble,         // rubble, cells 35 x 38
    Blast,          // bomb blast, cells 64 rows high
    Title,          // title picture, opaque
    Count
};
inline constexpr int kImageCount = static_cast<int>(Image::Count);

enum class Sound : int {
    Coin,
    Countdown,
    Blast,
    Boom1,
    Boom2,
    Missile,
    Spark1,
    Spark2,
    Shot1,
    Shot2,
    Count
};
inline constexpr int kSoundCount = static_cast<int>(Sound::Count);

inline constexpr int kStageImageSlots = 41;
inline constexpr int kBackgroundSlots = 20;

struct Media {
    Canvas canvas;
    bool presentFrames = true;  // false in headless runs: nothing to show the picture on
    bool audioOpen = false;
    bool convertToDisplay = false;  // pictures are converted to the screen's format at load
    std::array<SDL_Surface*, kImageCount> images{};
    std::array<SDL_Surface*, kStageImageSlots> stageImages{};
    std::array<SDL_Surface*, kBackgroundSlots> backgroundSlots{};
    std::array<Mix_Chunk*, kSoundCount> sounds{};
    // How often each sound was started; lets checks hear the game without a speaker.
    std::array<std::uint32_t, kSoundCount> soundsStarted{};
    // Told of each sound the game starts, in order, before the mixer is asked: the headless
    // runner's sound log listens here to model the mix. Null in the game.
    void (*soundListener)(void* context, Sound sound) = nullptr;
    void* soundListenerContext = nullptr;

    SDL_Surface* image(Image which) const { return images[static_cast<int>(which)]; }
};

// Starts a sound once on the first free mixer channel; with no free channel it is not heard.
void playSound(Media& media, Sound sound);

// Shows the screen (on SDL 1.2; an SDL 2 host presents it itself) unless this run has nothing to
// present on.
void presentScreen(Media& media);

}  // namespace arcwing
