// Enemy aircraft (crimson and bone, with rotors), ground vehicles and
// emplacements (sand and olive armour), their rotor attachments and the
// stage-2 ground structures. Everything faces left, toward the player.
#include <cmath>

#include "assets.h"

using namespace art;

namespace {

// Air force livery.
const Ramp kCrimson = ramp(rgb(196, 48, 60));
// These ramps are built at program start, which works because ramp() depends on no other global
// that needs run-time setup.
const Ramp kBone = ramp(rgb(226, 208, 176));
const Ramp kDarkMetal = ramp(rgb(92, 92, 112));
const Ramp kAmberGlass = ramp(rgb(255, 196, 60));
const Ramp kEngine = ramp(rgb(255, 130, 60));
// Ground army.
const Ramp kSand = ramp(rgb(176, 156, 102));
const Ramp kOlive = ramp(rgb(112, 120, 66));
const Ramp kTrack = ramp(rgb(70, 64, 58));
const Ramp kConcrete = ramp(rgb(140, 136, 128));
const Ramp kWarn = ramp(rgb(255, 120, 40));
// Stage-2 base structures.
const Ramp kSteel = ramp(rgb(104, 118, 140));
const Ramp kSteelDark = ramp(rgb(66, 76, 96));
const Ramp kCoreGlow = ramp(rgb(255, 150, 60));

// Tilt cells of the aircraft: 0 climbing (nose up), 1 level, 2 diving.
const double kTilt[3] = {18.0, 0.0, -18.0};

void fighter101(Image& img, int cell) {
    // The pen's origin moves down 38 rows per cell, so the coordinates below are the same for each
    // tilt. The cell size here must match the strip size and the addWithFlash call in drawEnemies.
    Pen pen(img, 0, cell * 38, 30, 38);
    // A positive tilt lifts the left end, which is the nose, about the cell's centre.
    pen.rotate(kTilt[cell], 15, 19);
    // Draws the upper wing and tail, then the same points flipped about y = 19, so a corner at y 6
    // lands at 32.
    for (int side = 0; side < 2; ++side) {
        if (side == 1)
            pen.mirrorY(19);
        pen.poly({{11, 18}, {18, 6}, {22, 6}, {21, 18}}, kBone);
        pen.poly({{23, 18}, {26, 12}, {28, 12}, {28, 18}}, kCrimson);
    }
    // Any value at or below -1e8 switches the mirror off. Left on, the single light at row 8 would
    // land on row 29 in the level cell.
    pen.mirrorY(-1e10);
    // The body comes after the wings so that it covers their inner ends.
    pen.ellipse(15.5, 19, 11.5, 3.6, kCrimson);
    pen.ellipse(10, 19, 3, 1.8, kAmberGlass);
    pen.dot(21, 8, rgb(255, 240, 200));
    // Comes last, since it inks empty pixels around the finished picture; shapes drawn later would
    // paint over the ink. Its bounds keep it from touching the neighbouring cells.
    outline(img, 0, cell * 38, 30, 38);
}

void gunship102(Image& img, int cell) {
    Pen pen(img, 0, cell * 36, 32, 36);
    // Tilts less than the fighter: 18 degrees becomes 14.4.
    pen.rotate(kTilt[cell] * 0.8, 16, 18);
    pen.line(24, 18, 31, 18, 3.2, kCrimson, Shade::Pillow);  // tail boom
    pen.rect(28, 14, 30.5, 22, kBone, Shade::Bevel);         // tail fin
    pen.rect(12, 8, 16, 28, kDarkMetal, Shade::Bevel);       // stub wings
    pen.ellipse(14, 8.5, 3.2, 2.2, kBone);                   // gun pods
    pen.ellipse(14, 27.5, 3.2, 2.2, kBone);
    // Painted over the middle of the wing bar, which spans 8 to 28, so only the ends and their
    // pods stick out above and below.
    pen.ellipse(17, 18, 11, 6.5, kCrimson);       // cabin
    pen.ellipse(9.5, 18, 3.6, 3.2, kAmberGlass);  // canopy
    outline(img, 0, cell * 36, 32, 36);
}

void bomber105(Image& img) {
    Pen pen(img, 0, 0, 48, 62);
    // There is only one level cell, so both halves are written out instead of mirrored. Points
    // pair up about y = 31: each pair of y values adds up to 62, and changing one side means
    // changing the other.
    pen.poly({{10, 31}, {33, 2}, {40, 3}, {31, 31}, {40, 59}, {33, 60}}, kBone);  // flying wing
    pen.poly({{10, 31}, {26, 22}, {34, 31}, {26, 40}}, kCrimson);                 // centre body
    for (double y : {12.0, 24.0, 38.0, 50.0}) {
        pen.ellipse(36, y, 3.5, 2.5, kDarkMetal);
        // The glow overlaps the right end of its housing, so it must be drawn second. Right is the
        // rear, as the nose points left.
        pen.ellipse(40.5, y, 2.2, 1.6, kEngine, Shade::Glow);
    }
    pen.ellipse(17, 31, 3.5, 2.5, kAmberGlass);
    pen.line(30, 6, 36, 5, 1.2, kCrimson);
    pen.line(30, 56, 36, 57, 1.2, kCrimson);
    outline(img, 0, 0, 48, 62);
}

void heli106(Image& img, int cell) {
    Pen pen(img, 0, cell * 42, 59, 42);
    // The gentlest tilt of the three aircraft, 10.8 degrees at most.
    pen.rotate(kTilt[cell] * 0.6, 29, 21);
    pen.line(40, 21, 56, 21, 4.5, kCrimson, Shade::Pillow);
    pen.rect(52, 14, 56, 28, kBone, Shade::Bevel);
    pen.rect(22, 5, 30, 37, kDarkMetal, Shade::Bevel);
    for (double y : {6.5, 35.5}) pen.ellipse(25, y, 6, 3.2, kBone);
    // Spans x 8 to 48, hiding the front of the tail boom that starts at 40 and the middle of the
    // wing bar.
    pen.ellipse(28, 21, 20, 10, kCrimson);
    pen.ellipse(13, 21, 5, 5.5, kAmberGlass);
    pen.rect(32, 17, 42, 25, kDarkMetal, Shade::Bevel);
    outline(img, 0, cell * 42, 59, 42);
}

void carrier107(Image& img) {
    Pen pen(img, 0, 0, 60, 72);
    // The second pass flips the pylon, pod and wing about y = 36, the middle of the 72-row cell.
    for (int side = 0; side < 2; ++side) {
        if (side == 1)
            pen.mirrorY(36);
        pen.line(36, 30, 45, 8, 5, kDarkMetal, Shade::Pillow);  // rotor pylons
        pen.ellipse(45, 7, 6, 5, kBone);
        pen.poly({{20, 30}, {30, 14}, {36, 14}, {34, 30}}, kBone);
    }
    // Switches the mirror off again. The shapes below are already symmetrical about 36 and need a
    // single pass.
    pen.mirrorY(-1e10);
    pen.ellipse(29, 36, 27, 11, kCrimson);
    pen.rect(18, 30, 44, 42, kDarkMetal, Shade::Bevel);
    pen.ellipse(8, 36, 5, 5, kAmberGlass);
    pen.ellipse(54, 36, 3, 4, kEngine, Shade::Glow);
    outline(img, 0, 0, 60, 72);
}

// Rotor discs: cell 0 is the blur of the blades, cells 1..3 the blades at
// three angles; the enemies alternate the blur with each blade cell.
Image rotorStrip(int w, int cellH, int blades, double radius) {
    // Four cells stacked vertically on a transparent ground. No outline is added, so the gaps in
    // the dither stay see-through.
    Image img(w, cellH * 4);
    const double cx = w / 2.0, cy = cellH / 2.0;
    for (int c = 0; c < 4; ++c) {
        Pen pen(img, 0, c * cellH, w, cellH);
        for (int y = 0; y < cellH; ++y)
            for (int x = 0; x < w; ++x) {
                double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                double r = std::sqrt(dx * dx + dy * dy);
                // The outer ring is 1.2 pixels wide and keeps half its pixels, as a checkerboard.
                // Inside it, cell 0 keeps two pixels in sixteen, for thresholds 0.03125 and
                // 0.09375. Both use cell-local x and y, so the pattern does not shift between
                // cells.
                if (r < radius && r > radius - 1.2 && bayer(x, y) < 0.5)
                    pen.dot(x, y, rgb(200, 200, 210));
                else if (c == 0 && r < radius && bayer(x, y) < 0.12)
                    pen.dot(x, y, rgb(170, 170, 185));
            }
        if (c > 0) {
            for (int b = 0; b < blades; ++b) {
                // Three cells split the gap between neighbouring blades evenly, so the turn loops
                // without a jump. Two blades are 180 degrees apart and step by 60; four are 90
                // apart and step by 30.
                double a = (c - 1) * (3.14159265 / blades / 1.5) + b * 2 * 3.14159265 / blades;
                pen.line(cx, cy, cx + std::cos(a) * (radius - 0.5),
                         cy + std::sin(a) * (radius - 0.5), 2.2, kDarkMetal, Shade::Bevel);
            }
        }
        // The hub goes on last to cover the point where the blades meet.
        pen.ellipse(cx, cy, 2.5, 2.5, kCrimson);
    }
    return img;
}

void turret201(Image& img) {
    Pen pen(img, 0, 0, 22, 24);
    pen.poly({{5, 2}, {17, 2}, {21, 12}, {17, 22}, {5, 22}, {1, 12}}, kConcrete, Shade::Bevel);
    // The barrel starts inside the dome's area and is drawn first, so the dome hides its inner end
    // and only the part left of x = 6 shows.
    pen.line(11, 12, 3, 12, 3, kTrack, Shade::Bevel);
    pen.ellipse(12, 12, 6, 6, kSand);
    pen.dot(13, 10, rgb(255, 150, 50));
    outline(img, 0, 0, 22, 24);
}

// The light tank's three cells follow its heading: 0 heading down, 1 left, 2 up.
void tank202(Image& img, int cell, int w) {
    // Degrees for the pen: -60 swings the left-facing front downward and 60 swings it upward.
    const double heading[3] = {-60.0, 0.0, 60.0};
    Pen pen(img, 0, cell * 33, w, 33);
    pen.rotate(heading[cell], 15, 16.5);
    pen.rect(5, 7, 25, 11, kTrack, Shade::Bevel);
    pen.rect(5, 22, 25, 26, kTrack, Shade::Bevel);
    // Overlaps the inner row of both tracks, so no gap opens between hull and tracks at the turned
    // headings.
    pen.rect(6, 10, 24, 23, kSand, Shade::Pillow);
    // The rotation belongs to a pen, so a second pen on the same cell draws unturned. Its shapes
    // sit near the first pen's pivot and stay centred on the hull at each heading.
    Pen top(img, 0, cell * 33, w, 33);  // the turret keeps aiming left
    top.line(15, 16.5, 3, 16.5, 2.6, kTrack, Shade::Bevel);
    top.ellipse(16, 16.5, 5, 4.5, kOlive);
    top.dot(17, 15, rgb(255, 150, 50));
    outline(img, 0, cell * 33, w, 33);
}

void fortress205(Image& img) {
    Pen pen(img, 0, 0, 53, 80);
    pen.poly({{10, 2}, {43, 2}, {51, 12}, {51, 68}, {43, 78}, {10, 78}, {2, 68}, {2, 12}},
             kConcrete, Shade::Bevel);
    pen.rect(7, 8, 46, 72, kOlive, Shade::Pillow);
    // Eight marks, each three rows high and eight rows apart, from 9 to 68, which stays within the
    // hull's 8 to 72.
    for (int i = 0; i < 8; ++i) pen.rect(8, 9 + i * 8, 12, 12 + i * 8, kWarn, Shade::Flat);
    for (double y : {18.0, 62.0}) {
        pen.line(28, y, 14, y, 3, kTrack, Shade::Bevel);
        pen.ellipse(30, y, 7, 7, kSand);
    }
    // Three discs from large to small; each covers the middle of the one before, so the order
    // matters.
    pen.ellipse(26, 40, 11, 11, kTrack);
    pen.ellipse(26, 40, 7, 7, kSand);
    pen.ellipse(26, 40, 3, 3, kWarn, Shade::Glow);
    outline(img, 0, 0, 53, 80);
}

// Missile carrier: cell 0 launcher level, cell 1 launcher raised.
void carrier206(Image& img, int cell) {
    Pen pen(img, 0, cell * 50, 28, 50);
    pen.rect(2, 4, 7, 46, kTrack, Shade::Bevel);
    pen.rect(21, 4, 26, 46, kTrack, Shade::Bevel);
    pen.rect(5, 3, 23, 47, kSand, Shade::Pillow);
    if (cell == 0) {
        // Four bars four rows high with four-row gaps, from row 10 to row 38.
        for (double y : {12.0, 20.0, 28.0, 36.0})
            pen.rect(7, y - 2, 19, y + 2, kOlive, Shade::Bevel);
    } else {
        pen.rect(8, 8, 20, 42, kOlive, Shade::Bevel);
        for (double y : {14.0, 25.0, 36.0}) pen.ellipse(12, y, 3, 3, kWarn);
    }
    // Drawn after the branch, so both cells carry it on top of their launcher.
    pen.ellipse(20, 25, 2, 2, kAmberGlass);
    outline(img, 0, cell * 50, 28, 50);
}

void bunker207(Image& img) {
    Pen pen(img, 0, 0, 43, 34);
    pen.poly({{6, 2}, {37, 2}, {42, 17}, {37, 32}, {6, 32}, {1, 17}}, kConcrete, Shade::Bevel);
    // Both barrels run in to x = 20, well inside the dome that starts at 11, and the dome drawn
    // next hides those ends.
    pen.line(20, 11, 4, 11, 3, kTrack, Shade::Bevel);
    pen.line(20, 23, 4, 23, 3, kTrack, Shade::Bevel);
    pen.ellipse(22, 17, 11, 11, kSand);
    pen.rect(30, 6, 36, 28, kOlive, Shade::Bevel);
    pen.dot(23, 14, rgb(255, 150, 50));
    outline(img, 0, 0, 43, 34);
}

void tower208(Image& img) {
    Pen pen(img, 0, 0, 26, 42);
    pen.rect(3, 2, 23, 40, kSand, Shade::Bevel);
    pen.rect(6, 5, 20, 37, kOlive, Shade::Pillow);
    pen.ellipse(13, 12, 5, 5, kTrack);
    pen.ellipse(13, 30, 5, 5, kTrack);
    pen.ellipse(13, 12, 2.5, 2.5, kWarn, Shade::Glow);
    pen.ellipse(13, 30, 2.5, 2.5, kWarn, Shade::Glow);
    // The muzzle reaches column 0, leaving outline no column to ink there; the dark tip comes from
    // the bevel's own rim. The gun sits at row 21, midway between the two emitters at 12 and 30.
    pen.line(13, 21, 1, 21, 2.6, kTrack, Shade::Bevel);
    outline(img, 0, 0, 26, 42);
}

void battery209(Image& img) {
    Pen pen(img, 0, 0, 42, 54);
    pen.poly({{8, 2}, {34, 2}, {40, 8}, {40, 46}, {34, 52}, {8, 52}, {2, 46}, {2, 8}}, kConcrete,
             Shade::Bevel);
    pen.rect(6, 6, 36, 48, kSand, Shade::Pillow);
    for (double y : {15.0, 39.0})
        for (double x : {14.0, 28.0}) {
            pen.line(x, y, x - 10, y, 2.4, kTrack, Shade::Bevel);
            pen.ellipse(x, y, 5.5, 5.5, kOlive);
        }
    pen.ellipse(21, 27, 3, 3, kWarn, Shade::Glow);
    outline(img, 0, 0, 42, 54);
}

// Radar truck: the dish faces two ways in its two cells.
void radar210(Image& img, int cell) {
    Pen pen(img, 0, cell * 52, 32, 52);
    pen.rect(3, 4, 8, 48, kTrack, Shade::Bevel);
    pen.rect(24, 4, 29, 48, kTrack, Shade::Bevel);
    pen.rect(6, 3, 26, 49, kSand, Shade::Pillow);
    Pen dish(img, 0, cell * 52, 32, 52);
    // Only the dish pen turns, about the dish's own centre, so the truck stays straight in both
    // cells.
    dish.rotate(cell == 0 ? 25.0 : -25.0, 16, 22);
    dish.ellipse(16, 22, 5, 12, kBone);
    dish.line(16, 22, 9, 22, 2, kTrack, Shade::Flat);
    // Uses the unturned pen again, after the dish, so this block lies over anything the dish
    // leaves there.
    pen.rect(9, 36, 23, 46, kOlive, Shade::Bevel);
    pen.ellipse(16, 41, 2, 2, kWarn, Shade::Glow);
    outline(img, 0, cell * 52, 32, 52);
}

// The heavy fan tank: five barrels on its left face, where the fan volleys leave.
void fanTank211(Image& img) {
    Pen pen(img, 0, 0, 72, 72);
    pen.rect(4, 4, 68, 14, kTrack, Shade::Bevel);
    pen.rect(4, 58, 68, 68, kTrack, Shade::Bevel);
    pen.poly({{10, 10}, {66, 10}, {70, 20}, {70, 52}, {66, 62}, {10, 62}, {6, 52}, {6, 20}}, kSand);
    const double ys[5] = {13, 23, 33, 43, 53};
    const double xs[5] = {20, 16, 12, 16, 20};
    // Squeezing the inner ends to 0.6 of the spacing makes the barrels fan out. The first runs
    // from (30, 24) to (12, 13), the middle one from (30, 36) to (4, 33). The inner ends all fall
    // inside the dome of radius 15 drawn next.
    for (int i = 0; i < 5; ++i)
        pen.line(30, 36 + (ys[i] - 33) * 0.6, xs[i] - 8, ys[i], 3, kTrack, Shade::Bevel);
    pen.ellipse(36, 36, 15, 15, kOlive);
    pen.ellipse(36, 36, 6, 6, kWarn, Shade::Glow);
    pen.rect(54, 22, 64, 50, kConcrete, Shade::Bevel);
    outline(img, 0, 0, 72, 72);
}

// Stage-2 ground structures, in the base's steel with hot vents: the part
// that takes hits is outlined by the hit box the game uses.
Image hangar421() {
    Image img(180, 144);
    Pen pen(img, 0, 0, 180, 144);
    pen.rect(2, 40, 60, 70, kSteelDark, Shade::Bevel);     // walkway into the deck
    pen.rect(80, 94, 150, 140, kSteelDark, Shade::Bevel);  // foundations
    for (int i = 0; i < 5; ++i) pen.rect(84 + i * 13, 100, 92 + i * 13, 136, kSteel, Shade::Bevel);
    // Drawn after the walkway, which runs one pixel under it, so the two join without a gap.
    pen.rect(59, 2, 169, 93, kSteel, Shade::Bevel);
    pen.ellipse(114, 47, 42, 38, kSteelDark);
    pen.ellipse(114, 47, 30, 27, kSteel);
    // Six spokes 60 degrees apart. They reach 28 by 25, just short of the 30 by 27 ellipse
    // beneath, and the glowing core then covers their meeting point.
    for (int i = 0; i < 6; ++i) {
        double a = i * 3.14159265 / 3;
        pen.line(114, 47, 114 + std::cos(a) * 28, 47 + std::sin(a) * 25, 2, kSteelDark,
                 Shade::Flat);
    }
    pen.ellipse(114, 47, 10, 10, kCoreGlow, Shade::Glow);
    for (double y : {8.0, 86.0})
        for (int i = 0; i < 9; ++i)
            pen.rect(64 + i * 11, y - 2, 70 + i * 11, y + 2, kWarn, Shade::Flat);
    outline(img, 0, 0, 180, 144);
    return img;
}

Image tanks422() {
    Image img(136, 98);
    Pen pen(img, 0, 0, 136, 98);
    pen.rect(2, 40, 24, 60, kSteelDark, Shade::Bevel);
    pen.rect(22, 7, 114, 96, kSteelDark, Shade::Bevel);
    // Four tanks of radius 19 with centres 44 and 46 apart, which leaves narrow strips of the dark
    // base between them.
    for (double y : {28.0, 74.0})
        for (double x : {46.0, 90.0}) {
            pen.ellipse(x, y, 19, 19, kSteel);
            pen.ellipse(x, y, 6, 6, kCoreGlow, Shade::Glow);
        }
    // Starts two pixels inside the base's right edge at 114, so the parts overlap instead of just
    // touching.
    pen.rect(112, 30, 132, 68, kSteel, Shade::Bevel);
    outline(img, 0, 0, 136, 98);
    return img;
}

}  // namespace

void drawEnemies(Pictures& pics) {
    // Each height is the cell height times the number of cells: 114 is 3 x 38 and 104 is 2 x 52. A
    // strip that is too short would lose its last cells silently, because drawing outside an image
    // is ignored.
    Image e101(30, 114), e102(32, 108), e106(59, 126), e202(30, 99), e206(28, 100), e210(32, 104);
    for (int c = 0; c < 3; ++c) {
        fighter101(e101, c);
        gunship102(e102, c);
        heli106(e106, c);
        // The width is passed in but the cell height of 33 is fixed inside tank202, so 30 here
        // must match the strip's width.
        tank202(e202, c, 30);
    }
    for (int c = 0; c < 2; ++c) {
        carrier206(e206, c);
        radar210(e210, c);
    }
    Image e105(48, 62), e107(60, 72), e201(22, 24), e205(53, 80), e207(43, 34), e208(26, 42),
        e209(42, 54), e211(72, 72);
    bomber105(e105);
    carrier107(e107);
    turret201(e201);
    fortress205(e205);
    bunker207(e207);
    tower208(e208);
    battery209(e209);
    fanTank211(e211);
    // The last two arguments give the size of one cell, not of the strip: e101 is 114 rows high
    // but passes 38. Pictures with a single cell pass their full size.
    addWithFlash(pics, "sprite/enemy/101", e101, 30, 38);
    addWithFlash(pics, "sprite/enemy/102", e102, 32, 36);
    addWithFlash(pics, "sprite/enemy/105", e105, 48, 62);
    addWithFlash(pics, "sprite/enemy/106", e106, 59, 42);
    addWithFlash(pics, "sprite/enemy/107", e107, 60, 72);
    addWithFlash(pics, "sprite/enemy/201", e201, 22, 24);
    addWithFlash(pics, "sprite/enemy/202", e202, 30, 33);
    addWithFlash(pics, "sprite/enemy/205", e205, 53, 80);
    addWithFlash(pics, "sprite/enemy/206", e206, 28, 50);
    addWithFlash(pics, "sprite/enemy/207", e207, 43, 34);
    addWithFlash(pics, "sprite/enemy/208", e208, 26, 42);
    addWithFlash(pics, "sprite/enemy/209", e209, 42, 54);
    addWithFlash(pics, "sprite/enemy/210", e210, 32, 52);
    addWithFlash(pics, "sprite/enemy/211", e211, 72, 72);
    // Rotors are added directly, without a flash picture, so the full name with its extension is
    // spelled out here. The radii stay just under half the cell width, 11.5 of 12 and 23.5 of 25,
    // so the ring is not cut off.
    pics.push_back({"sprite/enemy/ep01.bmp", rotorStrip(24, 40, 2, 11.5), 24, 40});
    pics.push_back({"sprite/enemy/ep02.bmp", rotorStrip(50, 62, 4, 23.5), 50, 62});
    addWithFlash(pics, "sprite/bg/s2_h1", hangar421(), 180, 144);
    addWithFlash(pics, "sprite/bg/s2_h2", tanks422(), 136, 98);
}
