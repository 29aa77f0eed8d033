// The list of pictures and sounds the generator writes, and the drawers that
// fill it, one per group of the game's assets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

struct Picture {
    std::string path;  // relative to the asset folder
    art::Image img;
    int cellW = 0;  // cell size drawn on the contact sheet; 0 = whole picture
    int cellH = 0;
    bool grid4 = false;  // explosion sheets: cells read down each column
};
using Pictures = std::vector<Picture>;

struct Sound {
    std::string path;
    std::vector<std::int16_t> samples;
};

// Adds a picture and its lit-up "-f" twin of the same layout.
void addWithFlash(Pictures& pics, const std::string& stem, const art::Image& img, int cellW,
                  int cellH);

void drawHudPictures(Pictures& pics);       // font/* and the HUD icons
void drawPlayerAndEffects(Pictures& pics);  // ship, weapons, bullets, explosions
void drawEnemies(Pictures& pics);           // sprite/enemy/* and the stage-2 ground structures
void drawBosses(Pictures& pics);            // sprite/enemy/boss/*
void drawScenery(Pictures& pics);           // bg/*, title.png
void drawArcadePictures(Pictures& pics);    // arcade/*: the table, the initials, insert coin
// Both stages' full panoramas (for review), in stage order.
std::vector<art::Image> panoramas();
// Stage 2's panorama, the sea fortress.
art::Image seaFortress();
std::vector<Sound> makeSounds();
// The desktop icon at every hicolor size: DIR/<N>x<N>/apps/arcwing.png.
bool writeIcons(const std::string& dir);

// Shared palette.
namespace pal {
extern const art::Rgb kWhite;
}
