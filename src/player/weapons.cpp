// Shot, missile and blast records.
#include "player/weapons.h"

#include "gfx/draw.h"

namespace arcwing {
// Sets up and advances the records of shots, missiles and blasts. Shots and missiles get their
// velocity at launch and move through flyStraight; a blast has no velocity and counts its timer
// down until it wipes itself.
void PlayerShot::launch(int isActive, int velX, int velY, int posX, int posY) {
    active = static_cast<std::uint8_t>(isActive);
    vx = velX;
    vy = velY;
    x = posX;
    y = posY;
}

void PlayerShot::update() {
    flyStraight(*this);
}

void Missile::launch(int isActive, int pictureCell, int velX, int velY, int posX, int posY) {
    active = static_cast<std::uint8_t>(isActive);
    cell = pictureCell;
    vx = velX;
    vy = velY;
    x = posX;
    y = posY;
}

void Missile::update() {
    flyStraight(*this);
}

void Blast::start(int posX, int posY) {
    x = posX;
    y = posY;
    centreOffsetX = kBlastCentre;
    centreOffsetY = kBlastCentre;
    halfWidth = kBlastHalfSize;
    halfHeight = kBlastHalfSize;
    timer = kBlastLife;
    frameCount = kBlastFrames;
    frame = 0;
}

void Blast::tick() {
    if (timer > 0) {
        timer -= 1;
        if (timer > 0) {
            return;
        }
    }
    *this = Blast{};
}

int Blast::nextFrame() {
    // Call this only on a running blast: a wiped one has frameCount 0, and the remainder would
    // divide by zero. drawWeapons tests the timer first.
    frame = (frame + 1) % frameCount;
    return frame;
}

}  // namespace arcwing
