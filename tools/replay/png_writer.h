// Saves an SDL surface as an RGB PNG (screenshots of headless runs).
#pragma once

#include <SDL.h>

#include <string>

namespace arcwing {

// Returns an empty string on success, otherwise what went wrong.
std::string savePng(SDL_Surface* surface, const std::string& path);

}  // namespace arcwing
