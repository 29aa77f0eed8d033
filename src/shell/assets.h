// Where every picture and sound lives, loading them, and checking up front that they are all
// there so a broken install is reported clearly instead of drawn as garbage.
#pragma once

#include <string>
#include <vector>

#include "shell/media.h"

namespace arcwing {

// Fixed pictures in load order, indexed by Image.
extern const std::array<const char*, kImageCount> kImagePaths;
// Sounds in load order, indexed by Sound.
extern const std::array<const char*, kSoundCount> kSoundPaths;
inline constexpr const char* kPlaceholderImage = "sprite/dummy.bmp";
inline constexpr const char* kPlaceholderSlice = "bg/dummy.png";

// The picture a stage loads into a stageImages slot, or nullptr when it leaves the slot alone.
const char* stageImagePath(int stage, int slot);
// The scenery slice a stage loads into a background slot.
const char* backgroundSlicePath(int stage, int slot);

// Every file the game can open, each once, in a stable order.
std::vector<std::string> allAssetPaths();

// The files among allAssetPaths() that are missing or cannot be read as what they should be.
// Needs no video mode or audio device.
std::vector<std::string> findUnreadableAssets();

// Loads a picture the way the game does: BMP through SDL's reader, PNG through SDL_image.
// With a format the picture is converted to it; keyed pictures get the colour key installed.
SDL_Surface* loadPicture(const char* path, bool keyed, SDL_PixelFormat* convertTo);
// The format pictures are loaded in: the screen's, when the media convert to the display.
SDL_PixelFormat* screenFormat(const Media& media);

// Start-up: placeholders in every scenery slot (before the video mode is set).
void loadPlaceholderSlices(Media& media);
// Start-up: the fixed pictures, the placeholders of the stage slots and the sounds.
void loadFixedMedia(Media& media, bool toDisplay);
// Stage load: releases the old scenery slices and loads the stage's slices and pictures, and
// readies every picture for copying onto the screen, so play allocates nothing.
void loadStageMedia(Media& media, int stage);
// Shutdown of a headless run or a test: frees every picture and sound.
void releaseMedia(Media& media);

}  // namespace arcwing
