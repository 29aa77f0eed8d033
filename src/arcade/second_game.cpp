// The second game instance.
#include "arcade/second_game.h"

#include "shell/assets.h"
#include "shell/game_loop.h"

namespace arcwing {

// Runs a second game on a surface of its own. open builds a GameState and loads its pictures,
// start swaps in a fresh state and runs it up to the stage, and step feeds the script and advances
// one frame. open has to succeed before start, which takes the loaded media from the state open
// made. The screen pointer is saved before releaseMedia so the surface can be freed after it.
SecondGame::~SecondGame() {
    if (game_) {
        SDL_Surface* screen = game_->media.canvas.screen;
        releaseMedia(game_->media);
        SDL_FreeSurface(screen);
    }
}

bool SecondGame::open(const SDL_Surface* like, bool convertToDisplay, std::string& problem) {
    game_ = std::make_unique<GameState>();
    Media& media = game_->media;
    const SDL_PixelFormat* f = like->format;
    media.canvas.screen = SDL_CreateRGBSurface(SDL_SWSURFACE, like->w, like->h, f->BitsPerPixel,
                                               f->Rmask, f->Gmask, f->Bmask, 0);
    if (media.canvas.screen == nullptr) {
        problem = SDL_GetError();
        game_.reset();
        return false;
    }
    media.presentFrames = false;
    media.audioOpen = false;  // silent: no sounds are loaded, none is started
    loadPlaceholderSlices(media);
    loadFixedMedia(media, convertToDisplay);
    for (SDL_Surface* picture : media.images) {
        if (picture == nullptr) {
            // game_ stays set on this failure, so the destructor still releases the pictures that
            // did load.
            problem = "a picture of the game could not be loaded";
            return false;
        }
    }
    return true;
}

void SecondGame::start(std::vector<ScriptEvent> script) {
    // Everything but the pictures starts afresh, as at the program's start.
    auto fresh = std::make_unique<GameState>();
    // The loaded pictures and the drawing surface pass to the fresh state, so a restart loads
    // nothing.
    fresh->media = game_->media;
    game_ = std::move(fresh);
    feed_ = ScriptFeed(std::move(script));
    frame_ = 0;
    Canvas& canvas = game_->media.canvas;
    canvas.copyPixels = false;
    // Running out of events also ends the loop; a script that starts no game would otherwise keep
    // it on the title.
    while (game_->mode == GameMode::Title && !feed_.exhausted()) {
        step();
    }
    canvas.copyPixels = true;
}

void SecondGame::step() {
    feed_.feed(frame_, game_->input);
    runFrame(*game_);
    ++frame_;
}

bool SecondGame::over() const {
    return game_->mode == GameMode::Title;
}

}  // namespace arcwing
