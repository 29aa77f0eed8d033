// Shot, missile and blast records.
#include "player/weapons.h"

#include "gfx/draw.h"

namespace arcwing {
namespace {

bool outsideField(int x, int y) {
    return x < 0 || x > kFieldWidth || y < 0 || y > kFieldHeight;
}

}  // namespace

void PlayerShot::launch(int isActive, int velX, int velY, int posX, int posY) {
    active = static_cast<std::uint8_t>(isActive);
    vx = velX;
    vy = velY;
    x = posX;
    y = posY;
}

void PlayerShot::update() {
    x += vx;
    y += vy;
    if (outsideField(x, y)) {
        active = 0;
        x = 0;
        y = 0;
    }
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
    x += vx;
    y += vy;
    if (outsideField(x, y)) {
        active = 0;
        x = 0;
        y = 0;
    }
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
    frame = (frame + 1) % frameCount;
    return frame;
}

}  // namespace arcwing
