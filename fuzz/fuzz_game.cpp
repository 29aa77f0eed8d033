// Arbitrary bytes as a stream of button events through the whole game, from the title
// screen, for a bounded number of frames, with every invariant checked after every frame.
// No pictures or sounds are loaded: without a screen the draw passes keep their books and
// copy nothing, so the state evolves as in the real game.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "button_stream.h"
#include "game_invariants.h"
#include "shell/assets.h"
#include "shell/game_loop.h"
#include "shell/game_state.h"

namespace {

// Enough for a whole game as the autopilot plays it: both stages and both bosses.
constexpr long kMaxFrames = 5000;

void feed(arcwing::GameState& game, int button, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.type = event.type;
    event.jbutton.which = 0;
    event.jbutton.button = static_cast<Uint8>(button);
    event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    arcwing::handleEvent(game.input, event);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto game = std::make_unique<arcwing::GameState>();
    arcwing::InvariantMemory memory;
    long frame = 0;
    for (std::size_t i = 0; i < size && frame < kMaxFrames; ++i) {
        const arcwing::StreamStep step = arcwing::decodeStreamByte(data[i]);
        if (step.button >= 0) {
            feed(*game, step.button, step.down);
        }
        for (int k = 0; k < step.framesAfter && frame < kMaxFrames; ++k, ++frame) {
            arcwing::runFrame(*game);
            const std::string broken = arcwing::brokenInvariant(*game, memory);
            if (!broken.empty()) {
                std::fprintf(stderr, "invariant broken after frame %ld (input byte %zu): %s\n",
                             frame, i, broken.c_str());
                std::abort();
            }
        }
    }
    if (std::getenv("ARCWING_FUZZ_VERBOSE") != nullptr) {
        // Where an input leads, for checking what a seed reaches.
        std::fprintf(stderr,
                     "%ld frames: mode %d, stage %d, tick %d, paused %d, lives %d, "
                     "score %d, continue %d, boss %d\n",
                     frame, static_cast<int>(game->mode), game->stage, game->stageTick,
                     game->paused, game->ship.lives, game->ship.score, game->continueActive,
                     game->bossActive);
    }
    arcwing::releaseMedia(game->media);
    return 0;
}
