// The bullet ring: launching, flight and clearing.
#include "bullet/bullet_pool.h"

#include <cmath>

#include "gfx/draw.h"

namespace arcwing {

void EnemyBullet::update() { flyStraight(*this); }

void BulletPool::fire(int kind, int vx, int vy, int x, int y) {
    slots[cursor] = EnemyBullet{1, kind, vx, vy, x, y};
    cursor = (cursor + 1) % kBulletSlots;
}

void BulletPool::fireAimed(int fromX, int fromY, int toX, int toY, int speed, int kind) {
    // A zero difference counts as 1, so a bullet aimed at its own start still flies.
    long long dx = static_cast<long long>(toX) - fromX;
    long long dy = static_cast<long long>(toY) - fromY;
    if (dx == 0) {
        dx = 1;
    }
    if (dy == 0) {
        dy = 1;
    }
    const double distance = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    const double rounded = std::ceil(distance);
    const int vx = static_cast<int>(static_cast<double>(speed * dx) / rounded);
    const int vy = static_cast<int>(static_cast<double>(speed * dy) / rounded);
    fire(kind, vx, vy, fromX, fromY);
}

void BulletPool::update() {
    for (EnemyBullet& bullet : slots) {
        if (bullet.active != 0) {
            bullet.update();
        }
    }
}

void BulletPool::clearAll() { slots.fill(EnemyBullet{}); }

}  // namespace arcwing
