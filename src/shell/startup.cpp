// Start-up.
#include "shell/startup.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

#include "shell/assets.h"
#include "shell/game_state.h"

namespace arcwing {
namespace {

// Lists unreadable asset files on standard error, and separately brings SDL, the screen and the
// mixer up far enough to draw the title picture. startUp runs its steps in dependency order
// through one Media record: the screen must exist before pictures are converted to its format and
// drawn on it. A failed SDL_Init, a null screen or a required joystick that won't open ends it
// with 1.
inline constexpr int kAudioRate = 22050;
inline constexpr int kAudioChannels = 1;

}  // namespace

bool reportUnreadableAssets(const char* programName) {
    const std::vector<std::string> bad = findUnreadableAssets();
    if (bad.empty()) {
        return true;
    }
    char here[PATH_MAX];
    // getcwd returns null when it fails, for example when the path doesn't fit in the buffer, so
    // the message falls back to a generic phrase.
    const char* folder = getcwd(here, sizeof here) != nullptr ? here : "the working directory";
    std::fprintf(stderr, "%s: %zu asset file(s) are missing or unreadable in %s:\n", programName,
                 bad.size(), folder);
    for (const std::string& path : bad) {
        std::fprintf(stderr, "  %s\n", path.c_str());
    }
    std::fprintf(stderr,
                 "Generate them with\n  cmake --build --preset release --target assets\n"
                 "(the README's play command does it), or reinstall the game.\n");
    return false;
}

int startUp(GameState& game, const StartupOptions& options) {
    Media& media = game.media;
    media.presentFrames = options.presentFrames;
    loadPlaceholderSlices(media);

    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        return 1;
    }
    sdl::setCaption(options.windowTitle);
    media.canvas.screen = options.offscreenCanvas
                              ? SDL_CreateRGBSurface(SDL_SWSURFACE, kScreenWidth, kScreenHeight, 16,
                                                     0xF800, 0x07E0, 0x001F, 0)
                              : sdl::openScreen(kScreenWidth, kScreenHeight);
    if (media.canvas.screen == nullptr) {
        std::fprintf(stderr, "Couldn't set video mode: %s\n", SDL_GetError());
        return 1;
    }
    // The open is tried on each run, because SDL sends button events only for a joystick that has
    // been opened; a failure matters only when options.requireJoystick is set.
    if (SDL_JoystickOpen(0) == nullptr && options.requireJoystick) {
        std::fprintf(stderr, "Couldn't open the joystick: %s\n", SDL_GetError());
        return 1;
    }
    SDL_ShowCursor(0);
    // Without an audio device the game simply plays silently.
    media.audioOpen =
        Mix_OpenAudio(kAudioRate, AUDIO_S16LSB, kAudioChannels, options.audioBuffer) == 0;

    loadFixedMedia(media, options.convertToDisplay);

    drawWhole(media.canvas, media.image(Image::Title), 0, 0);
    presentScreen(media);
    SDL_Event ignored;
    SDL_PollEvent(&ignored);
    return 0;
}

}  // namespace arcwing
