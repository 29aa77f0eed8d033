// Stage 2's scenery: a sea fortress seen from straight above, crossed from the
// open sea to the reactor core at its heart. It is drawn like a map: the
// ground first (sea, deck plates, tarmac, basin water), then the big
// structures with their shadows (light comes from the top left), then their
// detail. Everything stays dark and grey, with no small bright spots, so the
// enemies and above all their bullets are the brightest, hottest things on
// the screen.
//
// The journey, in 205-pixel slices:
//   0-1    dark open sea, then the outer wall with two round bastions
//   2-4    the airfield: a runway with its markings, aprons with parked craft
//   4-6    hangars with open doors around the hardstands where the base's
//          ground structures stand
//   7-8    the battery deck: gun pits, radar dishes, a lattice mast
//   9-10   the tank farm: fuel tanks in their bunds, spheres and pipe runs
//   11-13  the dock: a basin of water between the decks, a ship and a barge
//          moored in it, gantry cranes across it
//   14     the inner wall, its gate and the command block with its helipad
//   15-16  the reactor core in its coolant ring, fed by bridges from every
//          side. The boss fights over the last slice, which repeats: it and
//          the slice before it are the same module, and every texture
//          repeats every 205 pixels, so the slice joins itself.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "assets.h"

using namespace art;

namespace {

constexpr int kSlice = 205;
constexpr int kSlices = 17;
constexpr int kWidth = kSlice * kSlices;
constexpr int kHeight = 240;
constexpr double kPi = 3.14159265358979323846;

// ---- Shapes: a bounding box and a test by pixel centre.

struct Shape {
    int x0, y0, x1, y1;  // bounding box, end exclusive
    std::function<bool(double, double)> in;
};

int lo(double v) {
    return static_cast<int>(std::floor(v));
}
int hi(double v) {
    return static_cast<int>(std::ceil(v));
}

Shape rect(double x0, double y0, double x1, double y1) {
    return {lo(x0), lo(y0), hi(x1), hi(y1),
            [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }};
}

Shape disc(double cx, double cy, double r) {
    return {lo(cx - r), lo(cy - r), hi(cx + r), hi(cy + r),
            [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r; }};
}

Shape ring(double cx, double cy, double r0, double r1) {
    return {lo(cx - r1), lo(cy - r1), hi(cx + r1), hi(cy + r1), [=](double x, double y) {
                double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                return d >= r0 * r0 && d < r1 * r1;
            }};
}

// A straight bar with round ends.
Shape bar(double x0, double y0, double x1, double y1, double halfWidth) {
    return {lo(std::min(x0, x1) - halfWidth), lo(std::min(y0, y1) - halfWidth),
            hi(std::max(x0, x1) + halfWidth), hi(std::max(y0, y1) + halfWidth),
            [=](double x, double y) {
                double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
                double t =
                    len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0) : 0.0;
                double ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
                return ex * ex + ey * ey < halfWidth * halfWidth;
            }};
}

Shape poly(std::vector<Pt> pts) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const Pt& p : pts) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {lo(x0), lo(y0), hi(x1), hi(y1),
            [pts = std::move(pts)](double x, double y) { return insidePolygon(pts, x, y); }};
}

Shape operator|(const Shape& a, const Shape& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1),
            [a, b](double x, double y) { return a.in(x, y) || b.in(x, y); }};
}

Shape operator-(const Shape& a, const Shape& b) {
    return {a.x0, a.y0, a.x1, a.y1,
            [a, b](double x, double y) { return a.in(x, y) && !b.in(x, y); }};
}

// ---- Drawing onto the panorama.

using Paint = std::function<Rgb(double, double)>;

Paint flat(Rgb c) {
    return [c](double, double) { return c; };
}

template <class F>
void each(Image& img, const Shape& s, int grow, F f) {
    for (int y = std::max(0, s.y0 - grow); y < std::min(img.h, s.y1 + grow); ++y)
        for (int x = std::max(0, s.x0 - grow); x < std::min(img.w, s.x1 + grow); ++x) f(x, y);
}

// Paints a flat area (markings, water, ground).
void lay(Image& img, const Shape& s, const Paint& p) {
    each(img, s, 0, [&](int x, int y) {
        if (s.in(x + 0.5, y + 0.5))
            img.set(x, y, p(x + 0.5, y + 0.5));
    });
}

// Darkens or lightens whatever is already there.
void tint(Image& img, const Shape& s, double f) {
    each(img, s, 0, [&](int x, int y) {
        if (s.in(x + 0.5, y + 0.5))
            img.set(x, y, scale(img.get(x, y), f));
    });
}

// The shadow the rim of a sunken shape (a basin, a channel) throws into it.
void innerShadow(Image& img, const Shape& s, int depth, double f = 0.6) {
    each(img, s, 0, [&](int x, int y) {
        double fx = x + 0.5, fy = y + 0.5;
        if (!s.in(fx, fy))
            return;
        for (int k = 1; k <= depth; ++k)
            if (!s.in(fx - k, fy - k)) {
                img.set(x, y, scale(img.get(x, y), f));
                return;
            }
    });
}

// The shadow a shape standing `height` pixels tall throws toward the bottom right.
void shadow(Image& img, const Shape& s, int height, double f = 0.58) {
    each(img, s, height, [&](int x, int y) {
        double fx = x + 0.5, fy = y + 0.5;
        if (s.in(fx, fy))
            return;
        for (int k = 1; k <= height; ++k)
            if (s.in(fx - k, fy - k)) {
                img.set(x, y, scale(img.get(x, y), f));
                return;
            }
    });
}

const Rgb kLight = rgb(232, 232, 220);

// A raised structure: its shadow, then its top with a lit top-left rim and a
// dark bottom-right rim.
void build(Image& img, const Shape& s, const Paint& p, int height) {
    if (height > 0)
        shadow(img, s, height);
    each(img, s, 0, [&](int x, int y) {
        double fx = x + 0.5, fy = y + 0.5;
        if (!s.in(fx, fy))
            return;
        Rgb c = p(fx, fy);
        if (!s.in(fx - 1, fy) || !s.in(fx, fy - 1))
            c = mix(c, kLight, 0.14);
        else if (!s.in(fx + 1, fy) || !s.in(fx, fy + 1))
            c = scale(c, 0.7);
        img.set(x, y, c);
    });
}

// ---- Textures. Every one repeats every 205 pixels across, so the last
// slice joins itself wherever it shows them.

// Smooth noise in [0, 1]: `cells` lattice cells per slice across, `yScale` pixels a cell down.
double tiled(double x, double y, int cells, double yScale, std::uint32_t seed, int octaves = 2) {
    return fractalNoise(x * cells / kSlice, y / yScale, seed, octaves, cells);
}

Rgb grain(Rgb c, double x, double y, double amount, std::uint32_t seed) {
    return scale(c, 1.0 + amount * (tiled(x, y, 41, 5, seed) - 0.5));
}

// Steel deck plates, 41 x 40, each a little lighter or darker than the next.
Paint plates(Rgb base, std::uint32_t seed, double pw = 41, double ph = 40) {
    return [=](double x, double y) {
        int col = lo(x / pw), row = lo(y / ph);
        double lx = x - col * pw, ly = y - row * ph;
        int period = static_cast<int>(std::lround(kSlice / pw));
        std::uint32_t c = static_cast<std::uint32_t>(((col % period) + period) % period);
        double tone = 0.94 + 0.12 * hashUnit(c, static_cast<std::uint32_t>(row), seed);
        Rgb p = grain(scale(base, tone), x, y, 0.12, seed + 1);
        if (lx < 1 || ly < 1)
            return scale(base, 0.74);
        if (lx < 2 || ly < 2)
            return mix(p, kLight, 0.05);
        return p;
    };
}

// Asphalt: fine grain and broad, faint patches.
Paint asphalt(Rgb base, std::uint32_t seed) {
    return [=](double x, double y) {
        double patch = tiled(x, y, 5, 50, seed, 2);
        return grain(scale(base, 0.92 + 0.16 * patch), x, y, 0.14, seed + 2);
    };
}

const Rgb kSeaDeep = rgb(10, 19, 32), kSeaSwell = rgb(22, 38, 56);
const Rgb kBasinDeep = rgb(10, 22, 33), kBasinSwell = rgb(18, 34, 46);

Rgb water(double x, double y, Rgb deep, Rgb swell, double lift, std::uint32_t seed) {
    double w = tiled(x, y, 41, 7, seed, 3);
    double streak = std::sin(x * 18 * kPi / kSlice + y * 0.77 + w * 7) > 0.93 ? 0.25 : 0.0;
    return mix(deep, swell, std::clamp(w * 0.75 + lift + streak, 0.0, 1.0));
}

// Painted lines on tarmac and decks: dull, never glowing.
const Rgb kPaintWhite = rgb(112, 114, 108);
const Rgb kPaintYellow = rgb(116, 100, 52);
const Rgb kHazardDark = rgb(34, 34, 36);

Paint hazard(double width) {
    return [=](double x, double y) {
        return std::fmod(x + y + 1000, 2 * width) < width ? kPaintYellow : kHazardDark;
    };
}

// A road across the fortress from wall to wall, between two districts.
void crossRoad(Image& img, double x0, double x1) {
    lay(img, rect(x0, 0, x1, kHeight), asphalt(rgb(40, 42, 46), 305u));
    lay(img, rect(x0, 0, x0 + 1, kHeight), flat(rgb(62, 64, 66)));
    lay(img, rect(x1 - 1, 0, x1, kHeight), flat(rgb(30, 32, 34)));
    double mid = (x0 + x1) / 2;
    lay(img, rect(mid - 1, 0, mid + 1, kHeight),
        [](double, double y) { return std::fmod(y, 24) < 14 ? kPaintWhite : rgb(40, 42, 46); });
}

// ---- The sea and the outer wall (slices 0-1).

const Rgb kConcrete = rgb(72, 72, 74);

void seaAndWall(Image& img) {
    const double face = 320, back = face + 86;  // the wall's sea face and inner edge
    const Shape wall =
        rect(face, -20, back, 260) | disc(face + 10, 52, 44) | disc(face + 10, 188, 44);
    // The sea, lighter over the shelf at the wall's foot, with a band of surf.
    each(img, rect(0, 0, face + 20, kHeight), 0, [&](int x, int y) {
        double fx = x + 0.5, fy = y + 0.5;
        double near = 99;
        for (int d = 1; d <= 14 && near > 90; ++d)
            for (int a = 0; a < 8; ++a) {
                double ang = a * kPi / 4;
                if (wall.in(fx + d * std::cos(ang), fy + d * std::sin(ang))) {
                    near = d;
                    break;
                }
            }
        double shelf = std::clamp(1.0 - (face - fx) / 200.0, 0.0, 1.0) * 0.25;
        Rgb c = water(fx, fy, kSeaDeep, kSeaSwell, shelf, 301u);
        if (near < 15) {
            double foam = tiled(fx, fy, 41, 4, 302u, 2);
            double band = near < 3 + 3 * foam ? 0.55 : (near < 9 + 5 * foam ? 0.22 : 0.08);
            c = mix(c, rgb(64, 80, 90), band);
        }
        img.set(x, y, c);
    });
    // The rampart: concrete slabs, a crenellated parapet on the sea side and
    // a plain one on the inner side, high above the deck.
    auto rampart = [wall, face, back](double x, double y) {
        bool outer = !wall.in(x - 7, y) || !wall.in(x - 5, y - 5) || !wall.in(x - 5, y + 5);
        if (outer) {
            bool merlons = !wall.in(x - 3, y) || !wall.in(x - 2, y - 2) || !wall.in(x - 2, y + 2);
            if (!merlons)
                return rgb(82, 82, 84);
            // Merlons every six pixels along the face, round the bastions by arc length.
            double along = y;
            for (double cy : {52.0, 188.0}) {
                double d = std::hypot(x - face - 10, y - cy);
                if (x < face + 3 && d > 36 && d < 46)
                    along = cy + std::atan2(y - cy, x - face - 10) * 44;
            }
            return lo(along / 6) % 2 == 0 ? rgb(80, 80, 82) : rgb(52, 52, 56);
        }
        if (x > back - 10)
            return rgb(84, 84, 86);
        int col = lo(x / 20.5), row = lo(y / 20);
        double lx = x - col * 20.5, ly = y - row * 20;
        if (lx < 1 || ly < 1)
            return rgb(52, 52, 56);
        return grain(scale(kConcrete, 0.95 + 0.1 * hashUnit(static_cast<std::uint32_t>(col),
                                                            static_cast<std::uint32_t>(row), 9u)),
                     x, y, 0.1, 310u);
    };
    lay(img, rect(face + 20, 0, back + 9, kHeight), plates(rgb(44, 46, 50), 311u));
    build(img, wall, rampart, 9);
    // A gun ring on each bastion.
    for (double cy : {52.0, 188.0}) {
        double cx = face + 14;
        lay(img, disc(cx, cy, 20), flat(rgb(40, 40, 44)));
        build(img, ring(cx, cy, 15, 20), flat(rgb(78, 78, 80)), 2);
        build(img, disc(cx + 2, cy, 8), flat(rgb(66, 68, 70)), 2);
        build(img, rect(cx - 18, cy - 3.5, cx - 4, cy - 1), flat(rgb(52, 54, 56)), 1);
        build(img, rect(cx - 18, cy + 1, cx - 4, cy + 3.5), flat(rgb(52, 54, 56)), 1);
    }
    // The service road behind the wall.
    crossRoad(img, back + 9, back + 36);
}

// ---- The airfield (slices 2-4).

// A parked craft seen from above, nose pointing up (dir -1) or down (dir +1).
void parkedCraft(Image& img, double cx, double cy, int dir, Rgb body) {
    double d = -dir;
    Shape wings = poly({{cx, cy - 4 * d},
                        {cx + 14, cy + 9 * d},
                        {cx + 14, cy + 12 * d},
                        {cx, cy + 8 * d},
                        {cx - 14, cy + 12 * d},
                        {cx - 14, cy + 9 * d}});
    Shape tail = poly({{cx, cy + 9 * d}, {cx + 7, cy + 16 * d}, {cx - 7, cy + 16 * d}});
    Shape hull = bar(cx, cy - 15 * d, cx, cy + 15 * d, 3.2);
    build(img, wings | tail, flat(scale(body, 0.86)), 2);
    build(img, hull, flat(body), 3);
    lay(img, bar(cx, cy - 8 * d, cx, cy - 3 * d, 1.6), flat(rgb(34, 46, 58)));  // canopy
}

// A stand on an apron: a lead-in line from the taxiway and a box around the craft.
void stand(Image& img, double cx, double cy, int dir, double taxiY) {
    lay(img, rect(cx - 0.5, std::min(cy, taxiY), cx + 0.5, std::max(cy, taxiY)),
        flat(kPaintYellow));
    for (double s : {-1.0, 1.0})
        lay(img, rect(cx + s * 18 - 0.5, cy - 19, cx + s * 18 + 0.5, cy + 19), flat(kPaintYellow));
    lay(img, rect(cx - 18, cy - 19 * dir - 0.5, cx + 18, cy - 19 * dir + 0.5), flat(kPaintYellow));
}

void airfield(Image& img) {
    const Rgb tarmac = rgb(46, 48, 52);
    lay(img, rect(442, 0, 900, kHeight), plates(tarmac, 330u, 41, 40));
    // The runway: darker, worn black where the wheels touch down.
    const double rx0 = 466, rx1 = 892, ry0 = 90, ry1 = 150;
    lay(img, rect(rx0, ry0, rx1, ry1), [](double x, double y) {
        Rgb c = grain(rgb(35, 36, 39), x, y, 0.18, 331u);
        double wear = std::exp(-std::pow((x - 550) / 60, 2)) * tiled(x, y, 41, 2, 332u, 2);
        return scale(c, 1.0 - 0.35 * wear);
    });
    lay(img, rect(rx0, ry0 + 2, rx1, ry0 + 3.5), flat(kPaintWhite));  // edge lines
    lay(img, rect(rx0, ry1 - 3.5, rx1, ry1 - 2), flat(kPaintWhite));
    for (int i = 0; i < 8; ++i) {  // threshold bars
        double y = ry0 + 7 + i * 6.2 + (i >= 4 ? 5 : 0);
        lay(img, rect(rx0 + 8, y, rx0 + 28, y + 3.5), flat(kPaintWhite));
    }
    for (double x = rx0 + 46; x < rx1 - 22; x += 30)  // centre line
        lay(img, rect(x, 119, x + 18, 121.5), flat(kPaintWhite));
    for (int i = 0; i < 3; ++i)  // touchdown zone, the aiming point thicker
        for (double y : {ry0 + 9, ry1 - 15})
            lay(img, rect(rx0 + 60 + i * 64, y, rx0 + 84 + i * 64, y + (i == 1 ? 7 : 4)),
                flat(kPaintWhite));
    lay(img, rect(rx1 - 14, ry0 + 6, rx1 - 10, ry1 - 6), flat(kPaintWhite));  // far end
    // Taxiways along both sides, with their centre lines.
    lay(img, rect(458, 72, 900, 88), asphalt(rgb(40, 42, 46), 333u));
    lay(img, rect(458, 152, 900, 168), asphalt(rgb(40, 42, 46), 334u));
    lay(img, rect(458, 79.5, 900, 80.5), flat(kPaintYellow));
    lay(img, rect(458, 159.5, 900, 160.5), flat(kPaintYellow));
    // Blast fence at the runway's start.
    build(img, rect(452, 96, 457, 144), flat(rgb(70, 70, 72)), 4);
    // Parked craft on the aprons, noses toward the taxiways.
    const Rgb hulls[3] = {rgb(84, 90, 100), rgb(78, 84, 88), rgb(90, 90, 96)};
    int n = 0;
    for (double x : {500.0, 590.0, 680.0, 770.0, 860.0}) {
        stand(img, x, 40, 1, 76);
        if (x != 680.0)
            parkedCraft(img, x, 40, 1, hulls[n++ % 3]);
    }
    for (double x : {520.0, 620.0, 720.0}) {
        stand(img, x, 202, -1, 164);
        if (x != 620.0)
            parkedCraft(img, x, 202, -1, hulls[n++ % 3]);
    }
    // The tower and its terminal by the south apron.
    build(img, rect(790, 190, 896, 236), plates(rgb(70, 72, 76), 335u, 17.5, 15), 6);
    build(img, rect(800, 198, 836, 214), flat(rgb(62, 64, 70)), 3);
    for (double x : {806.0, 818.0}) build(img, rect(x, 220, x + 8, 228), flat(rgb(56, 58, 62)), 2);
    build(img, disc(872, 208, 9), flat(rgb(66, 70, 78)), 10);
    lay(img, ring(872, 208, 5, 7), flat(rgb(34, 44, 54)));  // the tower's windows
    // A fuel bowser and a tug by the empty stands.
    build(img, rect(672, 28, 688, 52), flat(rgb(74, 70, 58)), 3);
    build(img, disc(620, 204, 5), flat(rgb(70, 72, 76)), 2);
}

// ---- Hangars and hardstands (slices 4-6).

// A barrel-roofed hangar whose open doors face up (doorsUp) or down onto the
// taxi lane: the roof's ribs, the dark mouth, the door leaves pushed aside,
// light spilling onto the apron and a craft's nose poking out.
void hangar(Image& img, double x0, double y0, double x1, double y1, bool doorsUp, int bays) {
    const double bayW = (x1 - x0) / bays;
    const double doorY = doorsUp ? y0 : y1;
    const double out = doorsUp ? -1 : 1;
    const double mouth = 8;  // the open doorway, seen past the roof's edge
    Shape roof = rect(x0, doorsUp ? y0 + mouth : y0, x1, doorsUp ? y1 : y1 - mouth);
    for (int b = 0; b < bays; ++b) {
        double bx0 = x0 + b * bayW, bx1 = bx0 + bayW, cx = (bx0 + bx1) / 2;
        double my0 = doorsUp ? y0 : y1 - mouth, my1 = doorsUp ? y0 + mouth : y1;
        // light on the apron before the door, the dark floor inside
        tint(img,
             poly({{bx0 + 4, doorY},
                   {bx1 - 4, doorY},
                   {bx1 + 2, doorY + out * 16},
                   {bx0 - 2, doorY + out * 16}}),
             1.14);
        lay(img, rect(bx0 + 3, my0, bx1 - 3, my1), [](double, double y) {
            return std::fmod(y, 4) < 1 ? rgb(26, 27, 30) : rgb(19, 20, 23);
        });
        if (b % 2 == 0)  // a craft half out of the door
            parkedCraft(img, cx, doorY + out * 10, static_cast<int>(out), rgb(82, 88, 98));
        // the door leaves, slid aside into pockets that stand out from the wall
        double py0 = doorsUp ? y0 - 4 : my0, py1 = doorsUp ? my1 : y1 + 4;
        build(img, rect(bx0 - 1, py0, bx0 + 6, py1), flat(rgb(66, 70, 74)), 4);
        build(img, rect(bx1 - 6, py0, bx1 + 1, py1), flat(rgb(66, 70, 74)), 4);
    }
    build(
        img, roof,
        [=](double x, double y) {
            double bx = std::fmod(x - x0, bayW) / bayW;  // across the vault
            double curve = std::cos((bx - 0.35) * kPi);
            Rgb c = scale(rgb(64, 70, 78), 0.8 + 0.28 * curve);
            if (std::fmod(y - y0 + 100, 6) < 1)
                c = scale(c, 0.8);  // ribs
            if (bx < 0.03 || bx > 0.97)
                c = rgb(46, 50, 56);  // valley between vaults
            return c;
        },
        7);
    // Roof lights in a line along each vault's ridge: dull panels, not dots.
    for (int b = 0; b < bays; ++b) {
        double cx = x0 + (b + 0.35) * bayW;
        lay(img, rect(cx - 2, y0 + 10, cx + 2, y1 - 10), [](double, double y) {
            return std::fmod(y, 14) < 9 ? rgb(58, 66, 74) : rgb(70, 78, 86);
        });
    }
}

// A hardstand: a heavy slab with a painted border.
void hardstand(Image& img, double x0, double y0, double x1, double y1) {
    lay(img, rect(x0, y0, x1, y1), hazard(4));
    lay(img, rect(x0 + 3, y0 + 3, x1 - 3, y1 - 3), plates(rgb(52, 52, 54), 340u, 20.5, 20));
}

void hangars(Image& img) {
    lay(img, rect(900, 0, 1436, kHeight), plates(rgb(50, 52, 54), 341u, 20.5, 20));
    lay(img, rect(880, 72, 1436, 168) - rect(900, 0, 1436, 100) - rect(900, 142, 1436, kHeight),
        asphalt(rgb(40, 42, 46), 342u));  // the taxiways meet the lane between the hangars
    lay(img, rect(884, 120.5, 1436, 121.5), flat(kPaintYellow));
    // Where the base's own ground structures stand.
    hardstand(img, 988, 0, 1180, 98);
    hardstand(img, 1146, 146, 1300, kHeight);
    hangar(img, 904, 4, 980, 96, false, 1);
    hangar(img, 952, 146, 1132, 236, true, 2);
    hangar(img, 1192, 4, 1336, 96, false, 2);
    hangar(img, 1310, 146, 1430, 236, true, 1);
    // Low walls between the hardstands and the lane.
    build(img, rect(988, 96, 1180, 99), flat(rgb(68, 68, 70)), 2);
}

// ---- The battery deck (slices 7-8).

const Rgb kOliveDeck = rgb(48, 52, 44);

void gunPit(Image& img, double cx, double cy, double r) {
    lay(img, disc(cx, cy, r - 4), flat(rgb(30, 32, 30)));
    build(
        img, ring(cx, cy, r - 5, r),
        [=](double x, double y) {  // sandbagged parapet
            double a = std::atan2(y - cy, x - cx);
            int seg = lo((a + kPi) / (2 * kPi) * 28);
            return seg % 2 ? rgb(76, 76, 62) : rgb(68, 68, 56);
        },
        3);
    build(img, bar(cx - 2, cy - 3, cx - r + 1, cy - 3, 1.3), flat(rgb(54, 56, 52)), 2);
    build(img, bar(cx - 2, cy + 3, cx - r + 1, cy + 3, 1.3), flat(rgb(54, 56, 52)), 2);
    build(img, disc(cx + 1, cy, r * 0.38), flat(rgb(70, 74, 64)), 3);
    lay(img, rect(cx + r * 0.1, cy - 1.5, cx + r * 0.3, cy + 1.5), flat(rgb(40, 42, 38)));
}

void radarDish(Image& img, double cx, double cy, double r, double tilt) {
    build(img, disc(cx + 2, cy + 2, r * 0.45), flat(rgb(62, 64, 60)), 3);
    Shape dish = {lo(cx - r), lo(cy - r), hi(cx + r), hi(cy + r), [=](double x, double y) {
                      double u = (x - cx) / (r * tilt), v = (y - cy) / r;
                      return u * u + v * v < 1;
                  }};
    build(
        img, dish,
        [=](double x, double y) {
            double u = (x - cx) / (r * tilt), v = (y - cy) / r;
            double d = std::sqrt(u * u + v * v);
            double a = std::atan2(v, u);
            // a shallow bowl: dark toward the lit side's rim, light on the far side
            Rgb c = scale(rgb(92, 96, 94), 0.72 + 0.25 * (u + v) * 0.5 + 0.1 * d);
            if (std::fmod(d * 5, 1.0) < 0.14)
                c = scale(c, 0.84);
            if (std::fmod((a + kPi) * 12 / kPi, 2.0) < 0.18)
                c = scale(c, 0.88);
            return c;
        },
        7);
    build(img, bar(cx, cy, cx - r * tilt * 0.9, cy, 0.8), flat(rgb(60, 62, 60)), 4);
    build(img, disc(cx - r * tilt * 0.9, cy, 2.2), flat(rgb(70, 72, 70)), 4);
}

void latticeMast(Image& img, double cx, double cy, double half) {
    std::vector<Shape> members = {
        bar(cx - half, cy - half, cx + half, cy - half, 0.8),
        bar(cx - half, cy + half, cx + half, cy + half, 0.8),
        bar(cx - half, cy - half, cx - half, cy + half, 0.8),
        bar(cx + half, cy - half, cx + half, cy + half, 0.8),
        bar(cx - half, cy - half, cx + half, cy + half, 0.7),
        bar(cx - half, cy + half, cx + half, cy - half, 0.7),
    };
    for (const Shape& m : members) shadow(img, m, 14, 0.7);
    for (const Shape& m : members) lay(img, m, flat(rgb(78, 80, 76)));
    build(img, disc(cx, cy, 3), flat(rgb(70, 72, 68)), 2);
}

void batteries(Image& img) {
    lay(img, rect(1452, 0, 1854, kHeight), plates(kOliveDeck, 350u));
    // A raised gun deck with an armoured rim.
    build(img, rect(1458, 8, 1846, 232), plates(rgb(52, 56, 48), 351u), 4);
    // Sunken trenches between the pits.
    const Rgb trench = rgb(30, 32, 30);
    for (const Shape& t : {bar(1480, 46, 1560, 194, 3), bar(1560, 194, 1680, 48, 3),
                           bar(1680, 48, 1790, 192, 3), bar(1466, 120, 1838, 120, 3)})
        lay(img, t, flat(trench));
    gunPit(img, 1480, 46, 26);
    gunPit(img, 1560, 194, 24);
    gunPit(img, 1680, 48, 26);
    gunPit(img, 1790, 192, 24);
    radarDish(img, 1612, 110, 34, 0.62);
    radarDish(img, 1752, 78, 24, 0.7);
    latticeMast(img, 1500, 176, 11);
    latticeMast(img, 1830, 60, 9);
    // Ammunition bunkers: low humps with doors toward the trenches.
    for (double x : {1530.0, 1720.0}) {
        build(img, rect(x, 142, x + 28, 160), flat(rgb(66, 70, 60)), 3);
        lay(img, rect(x + 10, 140, x + 18, 143), flat(rgb(24, 26, 24)));
    }
}

// ---- The tank farm (slices 9-10).

void fuelTank(Image& img, double cx, double cy, double r, bool banded) {
    const double b = r + 10;  // the bund: a low wall around the tank
    lay(img, rect(cx - b, cy - b, cx + b, cy + b), plates(rgb(44, 44, 42), 360u, 20.5, 20));
    build(
        img,
        rect(cx - b, cy - b, cx + b, cy + b) - rect(cx - b + 3, cy - b + 3, cx + b - 3, cy + b - 3),
        flat(rgb(70, 68, 64)), 2);
    build(
        img, disc(cx, cy, r),
        [=](double x, double y) {
            double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy) / r;
            double a = std::atan2(dy, dx);
            Rgb c = scale(rgb(78, 78, 74), 1.0 - 0.1 * (dx + dy) / r);
            if (banded && d > 0.8 && d < 0.88)
                c = rgb(84, 54, 46);  // painted band
            if (std::fabs(d - 0.38) < 0.03 || std::fabs(d - 0.68) < 0.025)
                c = scale(c, 0.8);  // roof rings
            if (d > 0.38 && std::fmod((a + kPi) * 6 / kPi, 1.0) < 0.07)
                c = scale(c, 0.86);  // roof seams
            return c;
        },
        9);
    build(img, disc(cx, cy, 3.5), flat(rgb(66, 66, 64)), 1);
    build(img, bar(cx + r * 0.2, cy - r * 0.3, cx + r * 0.75, cy - r * 0.62, 1.2),
          flat(rgb(60, 60, 58)), 1);  // walkway to the rim
}

void sphere(Image& img, double cx, double cy, double r) {
    shadow(img, disc(cx, cy, r), static_cast<int>(r * 0.6));
    lay(img, disc(cx, cy, r), [=](double x, double y) {
        double dx = (x - cx) / r, dy = (y - cy) / r;
        double lit = std::clamp(0.65 - 0.45 * (dx + dy) - 0.4 * (dx * dx + dy * dy), 0.2, 1.0);
        return mix(rgb(36, 36, 34), rgb(96, 96, 90), lit);
    });
}

// A run of pipes across the deck: three pipes side by side on sleepers, with flanges.
void pipeRun(Image& img, double x0, double x1, double y) {
    for (double x = x0 + 6; x < x1; x += 24)
        lay(img, rect(x, y - 3, x + 3, y + 17), flat(rgb(34, 32, 30)));
    for (int p = 0; p < 3; ++p) {
        double py = y + p * 5;
        Shape pipe = rect(x0, py, x1, py + 4);
        shadow(img, pipe, 2);
        lay(img, pipe, [=](double x, double yy) {
            int row = lo(yy - py);
            Rgb c = row == 0 ? rgb(96, 88, 76) : row == 3 ? rgb(50, 44, 38) : rgb(78, 70, 60);
            if (std::fmod(x - x0 + p * 8, 24) < 2)
                c = mix(c, kLight, 0.1);  // flanges
            return c;
        });
    }
}

// A branch pipe leaving the run up or down to a tank.
void branch(Image& img, double x, double yFrom, double yTo) {
    Shape pipe = rect(x, std::min(yFrom, yTo), x + 4, std::max(yFrom, yTo));
    shadow(img, pipe, 2);
    lay(img, pipe, [=](double xx, double) {
        int col = lo(xx - x);
        return col == 0 ? rgb(96, 88, 76) : col == 3 ? rgb(50, 44, 38) : rgb(78, 70, 60);
    });
}

void tankFarm(Image& img) {
    lay(img, rect(1868, 0, 2280, kHeight), [](double x, double y) {
        Rgb c = plates(rgb(52, 50, 48), 361u, 20.5, 20)(x, y);
        double rust = tiled(x, y, 10, 30, 362u, 3);
        return rust > 0.58 ? mix(c, rgb(70, 50, 38), (rust - 0.58) * 1.6) : c;
    });
    branch(img, 1918, 60, 112);
    branch(img, 2008, 128, 178);
    branch(img, 2096, 62, 112);
    branch(img, 2186, 128, 176);
    pipeRun(img, 1868, 2280, 113);
    fuelTank(img, 1920, 52, 36, true);
    fuelTank(img, 2010, 186, 34, false);
    fuelTank(img, 2098, 54, 34, false);
    fuelTank(img, 2188, 184, 36, true);
    sphere(img, 1920, 190, 20);
    sphere(img, 2250, 56, 22);
    sphere(img, 2252, 186, 18);
    build(img, rect(2036, 16, 2062, 34), flat(rgb(70, 66, 58)), 3);  // pump house
}

// ---- The dock (slices 11-13).

void crane(Image& img, double cx) {
    const Rgb ochre = rgb(112, 94, 48);
    for (double y : {38.0, 194.0})
        build(img, rect(cx - 15, y, cx + 15, y + 14), flat(scale(ochre, 0.85)), 6);
    Shape girders = rect(cx - 8, 34, cx - 4, 210) | rect(cx + 4, 34, cx + 8, 210);
    shadow(img, girders, 16, 0.62);
    for (double y = 36; y < 206; y += 10) {  // lattice between the girders
        Shape brace = bar(cx - 5, y, cx + 5, y + 10, 0.7);
        shadow(img, brace, 16, 0.75);
        lay(img, brace, flat(rgb(74, 62, 34)));
    }
    build(img, girders, flat(ochre), 0);
    const double ty = 96 + std::fmod(cx, 60);  // the trolley, wherever it was left
    build(img, rect(cx - 10, ty - 8, cx + 10, ty + 8), flat(rgb(96, 84, 54)), 17);
    lay(img, rect(cx - 7, ty - 5, cx - 3, ty + 5), flat(rgb(30, 34, 40)));  // cab window
}

void dock(Image& img) {
    lay(img, rect(2290, 0, 2860, kHeight), plates(rgb(46, 52, 60), 370u));
    const Shape basin = rect(2310, 62, 2842, 186);
    lay(img, basin,
        [](double x, double y) { return water(x, y, kBasinDeep, kBasinSwell, 0, 371u); });
    // The quay walls throw shadow on the water; a light coping runs along their edge.
    innerShadow(img, basin, 7);
    const Shape coping = rect(2306, 58, 2846, 190) - basin;
    lay(img, coping, flat(rgb(74, 76, 78)));
    for (double x = 2330; x < 2840; x += 34)
        for (double y : {57.0, 191.0}) lay(img, disc(x, y, 2), flat(rgb(34, 36, 40)));  // bollards
    // Crane rails along both quays.
    for (double y : {44.0, 52.0, 196.0, 204.0})
        lay(img, rect(2290, y, 2860, y + 1), flat(rgb(76, 78, 80)));
    // A finger pier with water on both sides.
    build(img, rect(2310, 117, 2540, 131), plates(rgb(58, 60, 62), 372u, 10.25, 14), 3);
    for (double x = 2330; x < 2540; x += 40) lay(img, disc(x, 120, 1.8), flat(rgb(34, 36, 40)));
    // A barge in the upper basin, a freighter in the lower one.
    build(img, poly({{2378, 74}, {2498, 74}, {2506, 82}, {2506, 102}, {2498, 108}, {2378, 108}}),
          flat(rgb(60, 56, 50)), 3);
    for (double x : {2388.0, 2426.0, 2464.0})
        lay(img, rect(x, 80, x + 30, 102), [](double xx, double yy) {
            return grain(rgb(40, 38, 36), xx, yy, 0.4, 373u);  // holds full of cargo
        });
    const Shape hull = poly({{2600, 142}, {2770, 142}, {2806, 160}, {2770, 178}, {2600, 178}});
    build(img, hull, flat(rgb(62, 44, 42)), 4);
    lay(img, poly({{2603, 145}, {2768, 145}, {2800, 160}, {2768, 175}, {2603, 175}}),
        plates(rgb(64, 62, 58), 374u, 20.5, 30));
    build(img, rect(2606, 147, 2636, 173), flat(rgb(84, 86, 88)), 6);  // bridge house
    build(img, disc(2622, 160, 5), flat(rgb(58, 46, 44)), 8);          // funnel
    for (double x : {2648.0, 2684.0, 2720.0})                          // hatches
        build(img, rect(x, 149, x + 28, 171), flat(rgb(54, 56, 52)), 1);
    build(img, rect(2686, 150, 2710, 158), flat(rgb(44, 70, 72)), 3);  // deck cargo
    build(img, rect(2686, 160, 2710, 168), flat(rgb(84, 54, 42)), 3);
    build(img, rect(2722, 152, 2746, 160), flat(rgb(70, 66, 48)), 3);
    // Containers stacked on both quays, in faded colours.
    const Rgb boxes[4] = {rgb(84, 54, 42), rgb(44, 70, 72), rgb(60, 66, 80), rgb(70, 66, 48)};
    int k = 0;
    for (double x : {2318.0, 2436.0, 2470.0, 2612.0, 2646.0, 2780.0})
        for (double y : {8.0, 20.0, 210.0, 222.0}) {
            if ((k * 7) % 5 == 3) {
                ++k;
                continue;  // gaps in the stacks
            }
            build(img, rect(x, y, x + 30, y + 11), flat(boxes[k++ % 4]), 3);
        }
    // The cranes across the basin.
    for (double x : {2400.0, 2578.0, 2748.0}) crane(img, x);
}

// ---- The inner wall and the command block (slice 14).

void command(Image& img) {
    lay(img, rect(2860, 0, 3075, kHeight), plates(rgb(42, 46, 54), 380u));
    // The avenue from the dock to the core.
    lay(img, rect(2846, 110, 3075, 130), asphalt(rgb(50, 50, 54), 381u));
    lay(img, rect(2846, 110, 3075, 111), flat(rgb(84, 44, 40)));
    lay(img, rect(2846, 129, 3075, 130), flat(rgb(84, 44, 40)));
    // The inner wall with its gate and gate towers.
    Shape wall = rect(2872, -20, 2898, 100) | rect(2872, 140, 2898, 260);
    build(
        img, wall,
        [](double x, double y) {
            if (x < 2877)  // the outer face, crenellated like the sea wall
                return lo(y / 6) % 2 == 0 ? rgb(84, 84, 86) : rgb(42, 42, 46);
            return plates(rgb(70, 70, 72), 382u, 20.5, 20)(x, y);
        },
        9);
    for (double y : {84.0, 140.0})
        build(img, rect(2866, y, 2904, y + 18), flat(rgb(80, 80, 82)), 12);
    // The command block: a stepped roof with plant and a mast.
    build(img, rect(2920, 10, 3020, 94), plates(rgb(74, 76, 82), 383u, 25, 21), 12);
    build(img, rect(2936, 22, 2996, 72), flat(rgb(66, 68, 76)), 5);
    for (double x : {2944.0, 2958.0, 2972.0})
        build(img, rect(x, 80, x + 9, 88), flat(rgb(56, 58, 62)), 2);
    build(img, disc(3004, 38, 7), flat(rgb(60, 62, 66)), 3);
    lay(img, disc(3004, 38, 4), flat(rgb(40, 42, 46)));
    shadow(img, bar(2966, 46, 2966, 46, 2), 24, 0.7);  // the mast is tall and thin
    build(img, disc(2966, 46, 2.5), flat(rgb(80, 82, 86)), 0);
    // Blast walls by the gate.
    build(img, rect(2916, 100, 2948, 104), flat(rgb(70, 70, 72)), 4);
    build(img, rect(2916, 136, 2948, 140), flat(rgb(70, 70, 72)), 4);
    // Barracks by the helipad, a mast and a bunker by the core's bridge.
    build(img, rect(2912, 152, 2940, 194), plates(rgb(66, 68, 74), 384u, 20.5, 7), 6);
    build(img, rect(2912, 200, 2940, 232), plates(rgb(66, 68, 74), 385u, 20.5, 7), 6);
    latticeMast(img, 3040, 52, 8);
    build(img, poly({{3026, 176}, {3060, 168}, {3066, 214}, {3030, 222}}), flat(rgb(64, 66, 70)),
          4);
    lay(img, rect(3040, 186, 3050, 190), flat(rgb(26, 28, 32)));
    // The helipad.
    lay(img, disc(2980, 184, 32), flat(rgb(50, 52, 56)));
    lay(img, ring(2980, 184, 27, 29), flat(kPaintWhite));
    lay(img, rect(2970, 172, 2974, 196), flat(kPaintWhite));
    lay(img, rect(2986, 172, 2990, 196), flat(kPaintWhite));
    lay(img, rect(2974, 182, 2986, 186), flat(kPaintWhite));
}

// ---- The reactor core (slices 15-16), one module a slice.

void coreModule(Image& img, double cx) {
    const double cy = 120;
    lay(img, rect(cx - 102.5, 0, cx + 102.5, kHeight), plates(rgb(38, 44, 56), 390u));
    // The coolant ring.
    lay(img, ring(cx, cy, 78, 92),
        [](double x, double y) { return water(x, y, rgb(8, 24, 32), rgb(16, 40, 48), 0.1, 391u); });
    lay(img, ring(cx, cy, 92, 94), flat(rgb(66, 72, 80)));
    lay(img, ring(cx, cy, 76, 78), flat(rgb(66, 72, 80)));
    innerShadow(img, ring(cx, cy, 78, 92), 4);
    // Bridges from above and below; the long east-west one is drawn for the
    // whole core, so it runs on unbroken from module to module.
    for (double s : {-1.0, 1.0})
        build(img, rect(cx - 9, s < 0 ? -10 : cy + 70, cx + 9, s < 0 ? cy - 70 : kHeight + 10),
              plates(rgb(56, 60, 68), 392u, 18, 12), 3);
    // Cooling units in the corners, each a grille around a fan.
    for (double sx : {-1.0, 1.0})
        for (double sy : {-1.0, 1.0}) {
            double ux = cx + sx * 80, uy = cy + sy * 106;
            build(img, rect(ux - 12, uy - 12, ux + 12, uy + 12), flat(rgb(58, 64, 74)), 4);
            lay(img, disc(ux, uy, 9), [=](double x, double y) {
                double a = std::atan2(y - uy, x - ux);
                return std::fmod(a + kPi, kPi / 3) < 0.5 ? rgb(64, 70, 80) : rgb(28, 32, 40);
            });
            lay(img, disc(ux, uy, 2.5), flat(rgb(56, 62, 72)));
        }
}

void coreHeart(Image& img, double cx) {
    const double cy = 120;
    lay(img, disc(cx, cy, 76), plates(rgb(44, 50, 62), 393u, 20.5, 20));
    // The conduits that feed it, along the bridges.
    for (double y : {115.0, 122.0})
        build(img, rect(cx - 70, y, cx + 70, y + 4), flat(rgb(58, 70, 78)), 2);
    for (double x : {cx - 6.0, cx + 2.0})
        build(img, rect(x, cy - 70, x + 4, cy + 70), flat(rgb(58, 70, 78)), 2);
    // The housing: a great dome with ribs, and the dim glow of the core inside.
    build(
        img, disc(cx, cy, 56),
        [=](double x, double y) {
            double dx = (x - cx) / 56, dy = (y - cy) / 56, d = std::sqrt(dx * dx + dy * dy);
            double a = std::atan2(dy, dx);
            Rgb c = scale(rgb(72, 80, 96), 0.95 - 0.28 * (dx + dy) * 0.7 - 0.15 * d * d);
            if (std::fmod((a + kPi) * 12 / (2 * kPi), 1.0) < 0.09 && d > 0.55)
                c = scale(c, 0.78);  // ribs
            if (std::fabs(d - 0.72) < 0.025)
                c = scale(c, 0.8);
            return c;
        },
        10);
    lay(img, ring(cx, cy, 20, 30), [=](double x, double y) {
        double d = std::hypot(x - cx, y - cy);
        return mix(rgb(30, 64, 70), rgb(44, 98, 104), 1.0 - std::fabs(d - 25) / 5);
    });
    build(
        img, disc(cx, cy, 20),
        [=](double x, double y) {
            double a = std::atan2(y - cy, x - cx);
            return std::fmod(a + kPi, kPi / 4) < 0.12 ? rgb(34, 40, 50) : rgb(68, 76, 92);
        },
        3);
}

void reactor(Image& img) {
    const double first = 15 * kSlice + kSlice / 2.0, second = first + kSlice;
    coreModule(img, first);
    coreModule(img, second);
    build(img, rect(15 * kSlice - 20, 111, kWidth + 40, 129),
          plates(rgb(56, 60, 68), 392u, 20.5, 18), 3);
    coreHeart(img, first);
    coreHeart(img, second);
}

}  // namespace

Image seaFortress() {
    Image img(kWidth, kHeight);
    seaAndWall(img);
    airfield(img);
    hangars(img);
    batteries(img);
    tankFarm(img);
    dock(img);
    command(img);
    crossRoad(img, 1436, 1452);
    crossRoad(img, 1854, 1868);
    crossRoad(img, 2280, 2296);
    reactor(img);
    return img;
}
