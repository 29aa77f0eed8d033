// Game controllers: every pad SDL can read in the standard layout is opened, whether it was
// plugged in before the game started or later, and closed when it is pulled out. What its
// buttons do is DesktopInput's business; this only keeps the pads open.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace arcwing {

// Where a pad's layout comes from, weakest first: SDL's own database, the player's
// gamecontrollerdb.txt (see gamepadMappingsPath), and SDL_GAMECONTROLLERCONFIG, which SDL
// reads itself and lets win. Lines for another platform are skipped, as SDL does; a line SDL
// cannot read is a warning naming the file and line, and the others still count. A missing
// file is no warning. Returns the warnings.
std::vector<std::string> addGamepadMappings(const std::string& path);

class Gamepads {
  public:
    // Starts SDL's game controllers, adds the mappings in mappingFile (may be empty) and opens
    // every pad already plugged in. Without game controllers the keyboard still plays: that
    // is a warning too. SDL_Quit closes the pads.
    std::vector<std::string> start(const std::string& mappingFile);

    // Opens a pad plugged in, closes one pulled out. Call for every event.
    void handle(const SDL_Event& event);

    int openCount() const;

  private:
    void open(int deviceIndex);

    bool started_ = false;
};

}  // namespace arcwing
