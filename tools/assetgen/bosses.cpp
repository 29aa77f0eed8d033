// The two bosses, their destructible parts and the stage-2 boss's platforms.
// Boss armour is violet steel with gold trim and magenta cores, so a boss
// never reads as an ordinary enemy.
#include <cmath>

#include "assets.h"

using namespace art;

namespace {

constexpr double kPi = 3.14159265358979323846;

const Ramp kArmour = ramp(rgb(112, 98, 148));
const Ramp kArmourDark = ramp(rgb(70, 60, 100));
const Ramp kGold = ramp(rgb(222, 178, 80));
const Ramp kCore = ramp(rgb(255, 70, 170));
const Ramp kThrust = ramp(rgb(120, 200, 255));
const Ramp kBarrel = ramp(rgb(80, 80, 96));

// Stage-1 boss, 110 x 110: a flying battleship. Its hull fills the hit box
// (22..88, 31..79); the needle nose reaches (2, 52) where the cluster shots
// leave; the upper and lower gun ports sit at (65, 35) and (65, 76); the
// wings carry the four gun mounts at (19..51 | 72..104, 0..34 | 76..110).
Image boss1() {
    Image img(110, 110);
    Pen pen(img);
    for (int side = 0; side < 2; ++side) {
        if (side == 1)
            pen.mirrorY(55);
        pen.poly({{18, 36}, {26, 4}, {104, 4}, {100, 36}}, kArmourDark, Shade::Bevel);  // wing
        pen.rect(30, 10, 40, 24, kArmour, Shade::Bevel);  // gun mounts
        pen.rect(83, 10, 93, 24, kArmour, Shade::Bevel);
        pen.line(28, 30, 100, 30, 2, kGold, Shade::Flat);
    }
    pen.mirrorY(-1e10);
    pen.poly({{1, 52.5},
              {20, 46},
              {24, 30},
              {92, 29},
              {106, 40},
              {106, 70},
              {92, 81},
              {24, 80},
              {20, 59}},
             kArmour);
    pen.rect(58, 31, 72, 39, kArmourDark, Shade::Bevel);  // upper gun port
    pen.rect(58, 71, 72, 79, kArmourDark, Shade::Bevel);  // lower gun port
    pen.ellipse(65, 35, 2.5, 2.5, kCore, Shade::Glow);
    pen.ellipse(65, 75.5, 2.5, 2.5, kCore, Shade::Glow);
    pen.ellipse(52, 55, 14, 12, kGold);
    pen.ellipse(52, 55, 8, 7, kCore, Shade::Glow);
    pen.line(4, 52.5, 22, 52.5, 3, kGold, Shade::Bevel);
    for (double y : {44.0, 55.0, 66.0}) pen.ellipse(106, y, 3, 3.5, kThrust, Shade::Glow);
    outline(img, 0, 0, 110, 110);
    return img;
}

// Stage-1 guns: a triple cannon whose barrels run past the shots'
// start points (8, 11), (8, 17), (8, 23); each of the four cells has its
// status lights in another place.
Image gunStrip() {
    Image img(32, 136);
    for (int c = 0; c < 4; ++c) {
        Pen pen(img, 0, c * 34, 32, 34);
        pen.ellipse(18, 17, 8, 14, kArmour);
        pen.ellipse(19, 17, 4.5, 8, kGold);
        for (double y : {11.0, 17.0, 23.0}) pen.line(14, y, 3, y, 3, kBarrel, Shade::Bevel);
        for (int l = 0; l < 4; ++l)
            pen.dot(22, 8 + l * 6, l == c ? rgb(255, 80, 180) : rgb(90, 50, 90));
        outline(img, 0, c * 34, 32, 34);
    }
    return img;
}

// Stage-1 pods, 66 wide in 72-row cells: an armoured drum (the hit box,
// 9..57 x 24..48) inside a ring of sixteen emitters of radius 24 about
// (33, 36), where the converging ring of shots starts. Cell 0 rests;
// cells 1..3 light the emitters in a turning pattern.
Image podStrip() {
    Image img(66, 288);
    for (int c = 0; c < 4; ++c) {
        Pen pen(img, 0, c * 72, 66, 72);
        pen.shape(
            [](double x, double y) {
                double r = std::sqrt((x - 33) * (x - 33) + (y - 36) * (y - 36));
                return r > 22.5 && r < 25.5;
            },
            kArmourDark, Shade::Flat);
        for (int k = 0; k < 16; ++k) {
            double a = (k + 0.5) * kPi / 8;
            double ex = 33 + std::cos(a) * 24, ey = 36 + std::sin(a) * 24;
            bool lit = c > 0 && (k + c) % 3 == 0;
            pen.ellipse(ex, ey, 2.2, 2.2, lit ? kCore : kGold, lit ? Shade::Glow : Shade::Pillow);
        }
        pen.ellipse(33, 36, 24, 12, kArmour);
        pen.rect(15, 33, 51, 39, kArmourDark, Shade::Bevel);
        pen.ellipse(33, 36, 5, 5, kCore, Shade::Glow);
        outline(img, 0, c * 72, 66, 72);
    }
    return img;
}

// Stage-2 boss, 120 x 128: a tracked siege crawler. Its armour fills the hit
// box (10..106, 22..106); the front gun's muzzle is at (12, 62), the core at
// (107, 62), the pods on the tracks at (44, 12) and (44, 113), the hatches of
// the bullet clusters at (65, 35) and (65, 90).
Image boss2() {
    Image img(120, 128);
    Pen pen(img);
    const Ramp track = ramp(rgb(72, 66, 70));
    pen.rect(14, 4, 108, 22, track, Shade::Bevel);
    pen.rect(14, 106, 108, 124, track, Shade::Bevel);
    for (int i = 0; i < 12; ++i) {
        pen.rect(16 + i * 8, 6, 19 + i * 8, 20, kBarrel, Shade::Flat);
        pen.rect(16 + i * 8, 108, 19 + i * 8, 122, kBarrel, Shade::Flat);
    }
    pen.poly({{8, 30}, {20, 18}, {104, 18}, {112, 30}, {112, 98}, {104, 110}, {20, 110}, {8, 98}},
             kArmour);
    pen.line(30, 62, 3, 62, 5, kBarrel, Shade::Bevel);  // front gun
    pen.ellipse(30, 62, 10, 10, kArmourDark);
    pen.rect(52, 26, 78, 44, kArmourDark, Shade::Bevel);
    pen.rect(52, 81, 78, 99, kArmourDark, Shade::Bevel);
    pen.ellipse(65, 35, 5, 5, kGold);
    pen.ellipse(65, 90, 5, 5, kGold);
    pen.ellipse(44, 12, 8, 8, kGold);
    pen.ellipse(44, 12, 3.5, 3.5, kCore, Shade::Glow);
    pen.ellipse(44, 115, 8, 8, kGold);
    pen.ellipse(44, 115, 3.5, 3.5, kCore, Shade::Glow);
    pen.ellipse(98, 62, 13, 18, kArmourDark);
    pen.ellipse(102, 62, 8, 12, kCore, Shade::Glow);
    pen.line(40, 50, 90, 50, 1.5, kGold, Shade::Flat);
    pen.line(40, 75, 90, 75, 1.5, kGold, Shade::Flat);
    outline(img, 0, 0, 120, 128);
    return img;
}

// Stage-2 turrets, 54 x 35: a dome (hit box 3..51 x 1..33) with a twin gun
// whose breech sits at the shot point (19, 16).
Image turret201() {
    Image img(54, 35);
    Pen pen(img);
    pen.ellipse(27, 17, 24, 15.5, kArmourDark);
    pen.ellipse(29, 17, 17, 12, kArmour);
    pen.line(26, 14, 4, 14, 3, kBarrel, Shade::Bevel);
    pen.line(26, 20, 4, 20, 3, kBarrel, Shade::Bevel);
    pen.ellipse(19, 17, 3.5, 6, kGold);
    pen.ellipse(35, 17, 4, 4, kCore, Shade::Glow);
    outline(img, 0, 0, 54, 35);
    return img;
}

// Platforms under the stage-2 turrets (64 x 53 cells, four steps): a round
// pad whose rim lights chase round.
Image platformStrip() {
    Image img(64, 212);
    for (int c = 0; c < 4; ++c) {
        Pen pen(img, 0, c * 53, 64, 53);
        pen.rect(2, 22, 62, 31, kArmourDark, Shade::Bevel);
        pen.ellipse(32, 26.5, 29, 24, kArmourDark);
        pen.ellipse(32, 26.5, 24, 19.5, kArmour, Shade::Bevel);
        for (int k = 0; k < 12; ++k) {
            double a = k * kPi / 6;
            bool lit = k % 4 == c;
            pen.ellipse(32 + std::cos(a) * 26.5, 26.5 + std::sin(a) * 21.5, 1.6, 1.6,
                        lit ? kCore : kGold, lit ? Shade::Glow : Shade::Flat);
        }
        outline(img, 0, c * 53, 64, 53);
    }
    return img;
}

}  // namespace

void drawBosses(Pictures& pics) {
    addWithFlash(pics, "sprite/enemy/boss/b1", boss1(), 0, 0);
    addWithFlash(pics, "sprite/enemy/boss/b2", boss2(), 0, 0);
    addWithFlash(pics, "sprite/enemy/boss/bp101", gunStrip(), 32, 34);
    addWithFlash(pics, "sprite/enemy/boss/bp102", podStrip(), 66, 72);
    addWithFlash(pics, "sprite/enemy/boss/bp201", turret201(), 0, 0);
    pics.push_back({"sprite/enemy/boss/bep201.bmp", platformStrip(), 64, 53});
}
