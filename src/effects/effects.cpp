// Effect records and their spawns.
#include "effects/effects.h"

#include "shell/game_state.h"

namespace arcwing {

// Gives sparks, explosions and rubble their starting values and their per-frame changes. The free
// spawn functions take a slot from the game's pools and overwrite whatever it held. Sparks and
// explosions end by frame count, rubble by leaving its bounds.
void Spark::spawn(int sparkLayer, int posX, int posY) {
    active = 1;
    layer = sparkLayer;
    x = posX;
    y = posY;
    frameCount = 7;
    frame = 0;
}

void Spark::step() {
    if (frame < frameCount) {
        frame += 1;
    }
    // The step from frame 6 to 7 frees the slot, so cell 6 is the last one drawn.
    if (frame > frameCount - 1) {
        active = 0;
    }
}

void Explosion::spawn(int explosionSize, int explosionLayer, int posX, int posY) {
    size = explosionSize;
    layer = explosionLayer;
    x = posX;
    y = posY;
    frameCount = 16;
    frame = 0;
}

void Explosion::step() {
    if (frame < frameCount) {
        frame += 1;
    }
    if (frame > frameCount - 1) {
        size = 0;
    }
}

void Rubble::spawn(int posX, int posY, int velX, int velY) {
    active = 1;
    x = posX;
    y = posY;
    vx = velX;
    vy = velY;
    // Adding 4 keeps a negative posY in 0 to 3: -3 leaves -3, then 1, and nextCell makes 2 the
    // first cell drawn.
    cell = ((posY % 4) + 4) % 4;
}

int Rubble::nextCell() {
    cell = (cell + 1) % 4;
    return cell;
}

// Free slots come through here too: a cleared piece has no velocity and sits at (0, 0), inside the
// bounds, so it stays put.
void Rubble::update() {
    x += vx;
    y += vy;
    if (y < -380 || y > 2780 || x < -350 || x > 3550) {
        clear();
    }
}

void spawnSpark(GameState& game, int layer, int x, int y) {
    game.sparks.take().spawn(layer, x, y);
}

void spawnExplosion(GameState& game, int size, int layer, int x, int y) {
    game.explosions.take().spawn(size, layer, x, y);
}

void spawnRubble(GameState& game, int x, int y) { game.rubble.take().spawn(x, y, -20, 0); }

}  // namespace arcwing
