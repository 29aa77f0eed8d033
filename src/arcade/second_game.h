// A second game beside the live one, fed from a recording: the attract mode's demonstration
// (silent) and a watched run. The game keeps all of its state in its GameState, so a second
// instance is just another GameState; the only things the two could share are the loaded
// pictures, and this one loads its own (with no sounds) so that neither instance frees or
// re-targets a picture the other draws with.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "arcade/script_feed.h"
#include "shell/game_state.h"

namespace arcwing {

class SecondGame {
  public:
    SecondGame() = default;
    ~SecondGame();
    SecondGame(const SecondGame&) = delete;
    SecondGame& operator=(const SecondGame&) = delete;

    // Loads the pictures and makes a picture like `like` (size and pixel format) to draw on.
    // The working directory must be the asset folder. Returns false with a reason.
    bool open(const SDL_Surface* like, bool convertToDisplay, std::string& problem);

    // A fresh game fed from the script; the recording's title frames before its first game
    // (the coin and start) are run without drawing, so it opens on the stage.
    void start(std::vector<ScriptEvent> script);
    // One frame.
    void step();
    // The recorded game has ended: it is back on the title.
    bool over() const;

    GameState& game() { return *game_; }
    const GameState& game() const { return *game_; }
    SDL_Surface* picture() { return game_ ? game_->media.canvas.screen : nullptr; }
    long frame() const { return frame_; }

  private:
    std::unique_ptr<GameState> game_;
    ScriptFeed feed_;
    long frame_ = 0;
};

}  // namespace arcwing
