// Saves an SDL surface as an RGB PNG (screenshots of headless runs).
#pragma once

#include <SDL.h>

#include <string>

namespace arcwing {

// Each screen pixel becomes scale x scale pixels of the picture; upright turns it a quarter
// counter-clockwise, as the desktop game's default window shows it. Returns an empty string
// on success, otherwise what went wrong.
std::string savePng(SDL_Surface* surface, const std::string& path, int scale = 1,
                    bool upright = false);

}  // namespace arcwing
