// The player's ship, shield and weapons, the enemy bullets, sparks,
// explosions and rubble.
#include <algorithm>
#include <cmath>

#include "assets.h"

using namespace art;

namespace {

// Draws the player's ship, its shield and weapons, the enemy bullets and the explosion effects as
// pictures made wholly by code. The builders fill an Image and return it, and drawPlayerAndEffects
// names the results and adds them to the shared list along with their cell sizes. Animated
// pictures stack their cells down the image, apart from the explosions, which use a 4 x 4 grid.
// Solid objects are built from Pen shapes and then outlined, while light and smoke are computed
// pixel by pixel, mostly with bayer dithering. Cell counts are written into both image sizes and
// loop bounds, so the two must change together.
constexpr double kPi = 3.14159265358979323846;

// The missile shares the hull and flame ramps with the ship. restIcon in hud.cpp repeats the hull,
// wing and canopy base colours as plain numbers, so recolouring the ship here leaves that icon
// behind.
const Ramp kHull = ramp(rgb(206, 218, 236));
const Ramp kWingBlue = ramp(rgb(52, 104, 206));
const Ramp kCanopy = ramp(rgb(90, 224, 255));
const Ramp kFlame = ramp(rgb(255, 160, 50));
const Ramp kGunmetal = ramp(rgb(120, 128, 146));
const Ramp kRedTip = ramp(rgb(230, 60, 50));

// The ship faces right; its cockpit sits over the vulnerable box (15..23, 11..19)
// and its nose reaches column 28, where the volleys leave.
void drawShip(Image& img, int oy, int cell) {
    Pen wings(img, 0, oy, 30, 30);
    // The first pass draws the upper wing and the second the same shapes mirrored about y 15, so
    // one set of points keeps both sides equal. The fuselage comes later and covers the wing
    // roots.
    for (int side = 0; side < 2; ++side) {
        if (side == 1)
            wings.mirrorY(15);
        wings.poly({{8, 14}, {12, 3}, {17, 2.5}, {22, 13}}, kWingBlue);  // swept wing
        wings.poly({{2, 14}, {3, 8}, {7, 8}, {9, 14}}, kWingBlue);       // tail fin
        wings.rect(13, 5, 16, 6.5, kGunmetal, Shade::Flat);              // wing stripe
    }
    Pen pen(img, 0, oy, 30, 30);
    pen.ellipse(15, 15, 13.5, 4.6, kHull);     // fuselage, nose at x 28
    pen.ellipse(19.5, 15, 4.5, 2.3, kCanopy);  // cockpit
    pen.rect(4, 12, 7, 18, kGunmetal);         // engine block
    // Exhaust flicker: three lengths over the six cells.
    double len = 2.5 + (cell % 3) * 1.0;
    // Length follows cell % 3 and thickness cell % 2, so the six cells show six different flames.
    // The centre moves left by half the length: at 2.5 the right end is at 4.45, at 4.5 it is at
    // 5.45, so the flame stays joined to the engine while it grows mostly backwards.
    pen.ellipse(3.2 - len / 2, 15, len, 2.1 + (cell % 2) * 0.5, kFlame, Shade::Glow);
    // Wing-tip lights blink in turn.
    Rgb tip = (cell / 3) % 2 == 0 ? rgb(255, 90, 80) : rgb(120, 40, 50);
    // Row 3 mirrored about y 15 is row 26, not 27, because pixels 3..4 map to 26..27. Cells 0..2
    // light this tip and cells 3..5 the other.
    pen.dot(16, 3, tip);
    pen.dot(16, 26, (cell / 3) % 2 == 1 ? rgb(90, 255, 140) : rgb(40, 110, 60));
    // The outline is given only the cell's rectangle and works on what is already drawn there, so
    // it has to come after the last shape.
    outline(img, 0, oy, 30, 30);
}

Image shipStrip() {
    Image img(30, 180);
    for (int c = 0; c < 6; ++c) drawShip(img, c * 30, c);
    return img;
}

// A thin ring of light around the ship with a highlight running round it.
Image shieldStrip() {
    Image img(40, 240);
    for (int c = 0; c < 6; ++c) {
        // Six steps of 60 degrees make one full turn, so cell 5 leads back into cell 0 without a
        // jump.
        double head = c * kPi / 3.0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                double dx = x + 0.5 - 20, dy = y + 0.5 - 20;
                double r = std::sqrt(dx * dx + dy * dy);
                double theta = std::atan2(dy, dx);
                double near = 0.5 + 0.5 * std::cos(theta - head);
                // A second highlight sits opposite the first, dimmed to 0.8 below. Both use the
                // cosine of the angle, so the jump of atan2 from pi to -pi leaves no seam in the
                // ring.
                double near2 = 0.5 + 0.5 * std::cos(theta - head - kPi);
                double band = std::fabs(r - 17.5);
                // The ring covers radii 16.5 to 18.5. Near the highlights it is solid; between
                // them, where v falls to 0.55 or less, dithering thins it. The branch below adds a
                // sparse glow just inside the ring, near the two highlights only.
                if (band < 1.0) {
                    double v = std::max(near, near2 * 0.8);
                    if (v > 0.55 || bayer(x, y) < 0.5)
                        img.set(x, c * 40 + y, mix(rgb(40, 150, 230), rgb(235, 255, 255), v));
                } else if (band < 2.2 && r < 17.5 && std::max(near, near2) > 0.8 &&
                           bayer(x, y) < 0.35) {
                    img.set(x, c * 40 + y, rgb(120, 220, 255));
                }
            }
    }
    return img;
}

// The volley shot: a cyan bolt of light centred in rows 2..14.
Image playerShot() {
    Image img(12, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 12; ++x) {
            double dx = (x + 0.5 - 6.5) / 5.5, dy = (y + 0.5 - 8) / 2.6;
            // This is a squared distance, so the white limit of 0.25 is half the way to the rim,
            // not a quarter. The bolt fills columns 1..11 and rows 5..10; pixels beyond 1.0 stay
            // unset.
            double d = dx * dx + dy * dy;
            if (d > 1.0)
                continue;
            Rgb c = d < 0.25  ? rgb(255, 255, 255)
                    : d < 0.6 ? rgb(150, 240, 255)
                              : rgb(40, 150, 255);
            // Darkens the tail. In column 3 the pixels nearest the axis already have d of about
            // 0.33, so columns 1..3 turn dark blue throughout.
            if (x < 4 && d > 0.3)
                c = rgb(30, 90, 220);
            img.set(x, y, c);
        }
    return img;
}

// Missile cells: 0 climbing, 1 level, 2 diving; the body lies in rows 0..6.
Image missileStrip() {
    Image img(16, 30);
    const double angles[3] = {-10.6, 0.0, 10.6};
    for (int c = 0; c < 3; ++c) {
        Pen pen(img, 0, c * 10, 16, 10);
        // Set before the shapes so that they all tilt together about the middle of the body. The
        // nose, 7.5 pixels from the pivot, moves about 1.4 pixels up or down.
        pen.rotate(angles[c], 8, 3.5);
        pen.ellipse(3, 3.5, 2.6, 1.6, kFlame, Shade::Glow);
        pen.poly({{5, 0.8}, {8, 2.5}, {8, 4.5}, {5, 6.2}}, kRedTip);
        pen.rect(5, 2, 13, 5, kHull, Shade::Pillow);
        pen.ellipse(13, 3.5, 2.5, 1.5, kRedTip);
        outline(img, 0, c * 10, 16, 10);
    }
    return img;
}

// The bomb's blast: a plasma burst, 52 pixels across at its widest, in four 64 x 64 cells.
Image blastStrip() {
    Image img(64, 256);
    for (int c = 0; c < 4; ++c)
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                double dx = x + 0.5 - 32, dy = y + 0.5 - 32;
                double r = std::sqrt(dx * dx + dy * dy);
                double theta = std::atan2(dy, dx);
                // The angle times 3 goes down to about -9.4, so adding 10 keeps this noise
                // coordinate positive. Cell number enters both the second coordinate and the seed,
                // giving each cell its own texture.
                double n = fractalNoise(theta * 3 + 10, r * 0.15 + c * 1.7,
                                        77u + static_cast<std::uint32_t>(c), 3);
                double v = 0;
                if (c == 0) {
                    // The first cell is a filled disc. The cube keeps it bright until near the
                    // rim: without noise v is 0.9 at half radius and 0.2 at 27.
                    v = r < 27 ? 1.0 - std::pow(r / 27.0, 3) * 0.8 + (n - 0.5) * 0.4 : 0;
                } else {
                    // Later cells are rings at radii 15.5, 21 and 26.5, growing thicker as they
                    // spread. The next max adds a faint glow inside, strongest at the centre.
                    double ring = 10.0 + c * 5.5;
                    double thick = 6.0 + c;
                    v = std::max(0.0, 1.0 - std::fabs(r - ring) / thick) + (n - 0.5) * 0.6;
                    v = std::max(v, r < ring ? 0.45 * (1 - r / ring) + (n - 0.5) * 0.3 : 0.0);
                    // rays
                    double ray = std::pow(std::fabs(std::cos(theta * 4 + c)), 24.0);
                    if (r < 29 && r > ring)
                        v = std::max(v, ray * (1 - r / 30.0) * 1.6);
                }
                // Dither goes in before the cut-off and the colour steps, so it breaks up both the
                // edge of the burst and the borders between colours.
                v += (bayer(x, y) - 0.5) * 0.15;
                if (v < 0.2 || r > 29.5)
                    continue;
                Rgb col = v > 0.85  ? rgb(255, 255, 255)
                          : v > 0.6 ? rgb(170, 245, 255)
                          : v > 0.4 ? rgb(70, 190, 255)
                                    : rgb(40, 90, 220);
                img.set(x, c * 64 + y, col);
            }
    return img;
}

// Enemy bullets: eight 6 x 6 kinds, each a different shape and hot colour with a dark rim.
Image enemyBullets() {
    const char* orb[6] = {".kkkk.", "kBAABk", "kAWWAk", "kAWWAk", "kBAABk", ".kkkk."};
    const char* diamond[6] = {"..kk..", ".kAAk.", "kAWWAk", "kAWWAk", ".kAAk.", "..kk.."};
    const char* ring[6] = {".kkkk.", "kAAAAk", "kAkkAk", "kAkkAk", "kAAAAk", ".kkkk."};
    const char* square[6] = {"kkkkkk", "kAAAAk", "kAWWAk", "kAWWAk", "kAAAAk", "kkkkkk"};
    const char* cross[6] = {".kkkk.", "kkAAkk", "kAWWAk", "kAWWAk", "kkAAkk", ".kkkk."};
    const char* dot[6] = {"..kk..", ".kAAk.", "kAWBAk", "kABWAk", ".kAAk.", "..kk.."};
    struct Kind {
        const char* const* rows;
        Rgb a, b;
    };
    // The position in this table is the cell number in the strip. Kinds 0 and 1 share the orb
    // pattern and 2 and 7 the diamond, so editing one of those patterns changes two bullets.
    const Kind kinds[8] = {
        {orb, rgb(255, 120, 40), rgb(220, 40, 30)},        // 0 fireball
        {orb, rgb(200, 120, 255), rgb(130, 50, 220)},      // 1 violet orb
        {diamond, rgb(255, 235, 50), rgb(230, 150, 20)},   // 2 yellow diamond
        {ring, rgb(80, 240, 255), rgb(40, 160, 220)},      // 3 cyan ring
        {square, rgb(170, 255, 70), rgb(80, 200, 40)},     // 4 lime block
        {cross, rgb(200, 220, 255), rgb(120, 150, 255)},   // 5 ice star
        {dot, rgb(255, 70, 170), rgb(210, 20, 110)},       // 6 pink orb
        {diamond, rgb(255, 150, 40), rgb(255, 255, 120)},  // 7 amber diamond
    };
    Image img(6, 48);
    for (int k = 0; k < 8; ++k)
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                // Patterns are read by row, then column, so each needs six strings of six
                // characters. A character other than k, A, B or W leaves the pixel transparent.
                char ch = kinds[k].rows[y][x];
                Rgb c = kKey;
                if (ch == 'k')
                    c = kInk;
                if (ch == 'A')
                    c = kinds[k].a;
                if (ch == 'B')
                    c = kinds[k].b;
                if (ch == 'W')
                    c = rgb(255, 255, 240);
                img.set(x, k * 6 + y, c);
            }
    return img;
}

// The small flash where a shot strikes: a four-pointed star that shrinks and cools.
Image sparkStrip() {
    Image img(12, 84);
    for (int c = 0; c < 7; ++c) {
        double len = 5.5 - c * 0.65;
        bool diagonal = c % 2 == 1;
        Rgb hot = mix(rgb(255, 255, 230), rgb(255, 150, 40), c / 6.0);
        Rgb cool = mix(rgb(255, 220, 80), rgb(200, 60, 20), c / 6.0);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                double dx = x + 0.5 - 6, dy = y + 0.5 - 6;
                if (diagonal) {
                    // Turns the axes by 45 degrees for odd cells, so the star twinkles between
                    // upright and diagonal. The factor is 1 over the square root of 2, which keeps
                    // lengths unchanged.
                    double rx = (dx + dy) * 0.7071, ry = (dx - dy) * 0.7071;
                    dx = rx;
                    dy = ry;
                }
                double a = std::fabs(dx), b = std::fabs(dy);
                double ray = std::min(a, b);
                double along = std::max(a, b);
                double core = std::sqrt(dx * dx + dy * dy);
                // In cell 6 the limit is 0.7, just under the 0.707 of the four middle pixels. They
                // are then drawn by the ray test instead, and still come out hot since 0.5 is
                // below half of the length 1.6.
                if (core < 2.2 - c * 0.25)
                    img.set(x, c * 12 + y, hot);
                else if (ray < 0.8 && along < len)
                    img.set(x, c * 12 + y, along < len * 0.5 ? hot : cool);
            }
    }
    return img;
}

// Fireball sheets of 16 cells (4 x 4, read down each column): a flash, a rolling
// fireball, then smoke that breaks up.
Image explosionSheet(int cellSize, std::uint32_t seed) {
    Image img(cellSize * 4, cellSize * 4);
    const double half = cellSize / 2.0;
    for (int c = 0; c < 16; ++c) {
        // Cell 6, for example, goes to column 1, row 2: at cell size 32 its corner is at (32, 64).
        int ox = (c / 4) * cellSize, oy = (c % 4) * cellSize;
        double t = c / 15.0;
        // Grows quickly, then stops: from 0.3 of the half cell at the start to 0.92 from cell 10
        // on.
        double radius = half * (0.3 + 0.62 * std::sqrt(std::min(1.0, t * 1.6)));
        for (int y = 0; y < cellSize; ++y)
            for (int x = 0; x < cellSize; ++x) {
                double dx = x + 0.5 - half, dy = y + 0.5 - half;
                double r = std::sqrt(dx * dx + dy * dy);
                // Scales noise to the cell, so small and large explosions have the same number of
                // lumps across. The seed stays the same for all cells and only t shifts the
                // sample, which makes the fireball roll instead of flicker.
                double sc = 6.0 / cellSize;
                double n = fractalNoise(x * sc * 1.5 + t * 1.5, y * sc * 1.5 - t * 2.0, seed, 3);
                double edge = radius * (0.72 + 0.5 * n);
                // Noise can push the edge past the cell, so the second test keeps a clear margin
                // and stops a cell from being cut off at its border.
                if (r > edge || r > half - 1.2)
                    continue;
                // Hot at the centre and cooling with time. With n at 0.5 the centre has 1.75 in
                // cell 0, which is white, and -0.1 in cell 15, which is smoke.
                double heat =
                    (1.0 - r / edge) * 1.5 * (1.0 - t) + (n - 0.5) * 0.5 - t * 0.35 + 0.25;
                double dissolve = fractalNoise(x * sc * 2.3, y * sc * 2.3, seed + 9u, 2);
                // Starts at cell 9 with a threshold of 0.12 and reaches 1.08 in cell 15. The
                // dissolve noise does not depend on t, so holes only widen and a pixel once lost
                // does not return.
                if (t > 0.55 && dissolve + bayer(x, y) * 0.25 < (t - 0.55) * 2.4)
                    continue;
                heat += (bayer(x, y) - 0.5) * 0.12;
                Rgb col;
                if (heat > 1.0)
                    col = rgb(255, 255, 230);
                else if (heat > 0.78)
                    col = rgb(255, 230, 90);
                else if (heat > 0.55)
                    col = rgb(255, 150, 40);
                else if (heat > 0.35)
                    col = rgb(215, 70, 30);
                else if (heat > 0.18)
                    col = rgb(120, 44, 40);
                else
                    col = mix(rgb(78, 64, 70), rgb(44, 38, 48), t);
                img.set(ox + x, oy + y, col);
            }
    }
    return img;
}

// Wreckage left on the ground: a scorched crater with twisted metal; the
// embers and smoke change from cell to cell.
Image rubbleStrip() {
    Image img(35, 152);
    const Ramp scorch = ramp(rgb(58, 48, 44));
    const Ramp metal = ramp(rgb(110, 104, 98));
    for (int c = 0; c < 4; ++c) {
        Pen pen(img, 0, c * 38, 35, 38);
        pen.shape(
            [](double x, double y) {
                double dx = (x - 17.5) / 15.5, dy = (y - 19) / 12.5;
                // Five whole waves around the crater make its rim uneven and meet without a step
                // where atan2 wraps.
                double wob = 0.12 * std::sin(std::atan2(dy, dx) * 5.0);
                return dx * dx + dy * dy < 1.0 + wob;
            },
            scorch, Shade::Pillow);
        pen.poly({{8, 15}, {16, 11}, {19, 16}, {12, 21}}, metal, Shade::Bevel);
        pen.poly({{19, 20}, {28, 17}, {27, 25}, {21, 26}}, metal, Shade::Bevel);
        pen.poly({{11, 24}, {17, 24}, {15, 29}, {9, 28}}, metal, Shade::Bevel);
        pen.line(20, 12, 25, 9, 1.6, metal);
        // Seeding by cell number gives each cell its own embers and the same ones on every run.
        // Adding or reordering draws below changes the picture.
        Rng rng(400u + static_cast<std::uint32_t>(c));
        for (int e = 0; e < 9; ++e) {
            int ex = rng.range(6, 28), ey = rng.range(10, 28);
            Rgb ember = rng.unit() < 0.5 ? rgb(255, 170, 50) : rgb(255, 90, 30);
            pen.dot(ex, ey, ember);
        }
        // Drifting smoke puffs.
        for (int p = 0; p < 3; ++p) {
            // From cell to cell the puffs rise 2 pixels and drift 1.5 to the right.
            double px = 10 + p * 7 + c * 1.5, py = 10 - c * 2.0 + p * 2;
            for (int y = -3; y <= 3; ++y)
                for (int x = -3; x <= 3; ++x)
                    if (x * x + y * y <= 7 && bayer(x + 8, y + 8) < 0.55)
                        pen.dot(px + x, py + y, rgb(92, 88, 96));
        }
        outline(img, 0, c * 38, 35, 38);
    }
    return img;
}

}  // namespace

void drawPlayerAndEffects(Pictures& pics) {
    // writeIcons finds the ship by this exact path and reads its first 30 x 30 cell, so a rename
    // or a new cell size must be made in icons.cpp too.
    pics.push_back({"sprite/p1.bmp", shipStrip(), 30, 30});
    pics.push_back({"sprite/shield.bmp", shieldStrip(), 40, 40});
    // Zero cell sizes mark a single picture, not a strip.
    pics.push_back({"sprite/pbullet.bmp", playerShot(), 0, 0});
    pics.push_back({"sprite/pmissile.bmp", missileStrip(), 16, 10});
    pics.push_back({"sprite/blast.bmp", blastStrip(), 64, 64});
    pics.push_back({"sprite/ebullet.bmp", enemyBullets(), 6, 6});
    pics.push_back({"sprite/spark.bmp", sparkStrip(), 12, 12});
    // The final true marks the 4 x 4 layout; without it the contact sheet would tick the cells as
    // a plain vertical strip.
    pics.push_back({"sprite/boom1.bmp", explosionSheet(32, 11u), 32, 32, true});
    pics.push_back({"sprite/boom2.bmp", explosionSheet(64, 23u), 64, 64, true});
    pics.push_back({"sprite/rubble.bmp", rubbleStrip(), 35, 38});
}
