// Sound starts and presenting the picture.
#include "shell/media.h"

namespace arcwing {

void playSound(Media& media, Sound sound) {
    const int index = static_cast<int>(sound);
    media.soundsStarted[index] += 1;
    if (media.soundListener != nullptr) {
        media.soundListener(media.soundListenerContext, sound);
    }
    Mix_Chunk* chunk = media.sounds[index];
    // With every channel busy the sound is dropped. Asked first, because a refused play
    // leaves an error message behind that costs the mixer a heap allocation each time.
    if (media.audioOpen && chunk != nullptr && Mix_GroupAvailable(-1) != -1) {
        Mix_PlayChannel(-1, chunk, 0);
    }
}

void presentScreen(Media& media) {
    if (media.presentFrames && media.canvas.screen != nullptr) {
        sdl::showScreen(media.canvas.screen);
    }
}

}  // namespace arcwing
