// Bringing the game up: SDL, the screen, the joystick, the mixer, every fixed picture and
// sound, and the title picture shown once before the main loop starts.
#pragma once

namespace arcwing {

struct GameState;

struct StartupOptions {
    bool requireJoystick = false;  // the console: its buttons are joystick 0
    bool convertToDisplay = true;  // pictures converted to the screen's format at load
    bool presentFrames = true;     // false in headless runs
    // The game draws on a 16-bit picture of its own instead of the video surface, and the
    // host presents it (the desktop turns and scales it into a window it opens itself).
    bool offscreenCanvas = false;
    const char* windowTitle = "Arcwing";
    // Samples the mixer mixes at a time: a short buffer keeps the sound close to the picture.
    // A browser's WebAudio takes nothing shorter than 256 and stutters below about 1024.
    int audioBuffer = 128;
};

// Returns 0 when the game is ready for its main loop, otherwise the exit status (the reason
// is already on standard error).
int startUp(GameState& game, const StartupOptions& options);

// Prints the missing or unreadable asset files and how to make them; returns false if any.
bool reportUnreadableAssets(const char* programName);

}  // namespace arcwing
