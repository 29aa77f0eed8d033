// The contact tests of one play frame: the player's shots, missiles and blasts against the
// targets, the targets against the ship, and the enemy bullets against the ship.
#pragma once

namespace arcwing {

struct GameState;

// Script phase: shots, missiles and blasts against the enemies, then the airborne enemies
// against the ship.
void scriptPhaseCollisions(GameState& game);

// Boss phase: the same against the boss body and its parts.
void bossPhaseCollisions(GameState& game);

// Both phases, last: enemy bullets against the ship.
void bulletsAgainstShip(GameState& game);

}  // namespace arcwing
