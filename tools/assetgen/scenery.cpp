// Stage 1's scenery, seen from straight above, the slicing of both stages'
// panoramas and the title picture. Each stage is one long panorama cut into
// 205-pixel slices. On stage 1 fine texture repeats every 205 pixels
// everywhere; the large shapes (coast, woods, river, roads) drift freely and
// settle into a 205-pixel repeat over the second-to-last slice, so the last
// slice joins itself. Stage 2, the sea fortress, is drawn in fortress.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assets.h"
#include "font.h"

using namespace art;

namespace {

constexpr int kSlice = 205;
constexpr int kHeight = 240;
constexpr double kPi = 3.14159265358979323846;

// 0 before the second-to-last slice, 1 from the last slice on, smooth between.
double settle(double x, int slices) {
    double a = (slices - 2) * kSlice, b = (slices - 1) * kSlice;
    double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Noise that repeats every 205 pixels; `cells` lattice cells per slice.
double tiled(double x, double y, double cells, double yScale, std::uint32_t seed, int octaves) {
    return fractalNoise(x * cells / kSlice, y / yScale, seed, octaves, static_cast<int>(cells));
}
// Large-scale noise that wanders over the stage, then settles into the repeat.
double drifting(double x, double y, double xScale, double yScale, std::uint32_t seed, int slices) {
    double free = fractalNoise(x / xScale, y / yScale, seed, 3);
    double cells = std::max(1.0, std::round(kSlice / xScale));
    double rep =
        fractalNoise(x * cells / kSlice, y / yScale, seed + 500u, 3, static_cast<int>(cells));
    double w = settle(x, slices);
    return free * (1 - w) + rep * w;
}

Rgb pick(const Rgb* tones, int n, double v, int x, int y) {
    double q = v * (n - 1) + (bayer(x, y) - 0.5) * 0.9;
    int i = std::clamp(static_cast<int>(std::lround(q)), 0, n - 1);
    return tones[i];
}

// ---- Stage 1: a coast, farmland, woods, a river and villages, from above.

const Rgb kSea[3] = {rgb(22, 50, 84), rgb(30, 72, 108), rgb(42, 98, 126)};
const Rgb kShallow[2] = {rgb(48, 118, 132), rgb(70, 144, 146)};
const Rgb kFoam = rgb(150, 176, 174);
const Rgb kSandT[3] = {rgb(148, 130, 86), rgb(178, 160, 108), rgb(198, 182, 128)};
const Rgb kGrass[3] = {rgb(52, 86, 46), rgb(68, 106, 54), rgb(86, 124, 62)};
const Rgb kFieldTones[4] = {rgb(124, 122, 62), rgb(98, 110, 52), rgb(120, 96, 64),
                            rgb(80, 104, 58)};
const Rgb kTree[4] = {rgb(22, 48, 34), rgb(34, 70, 42), rgb(50, 92, 50), rgb(72, 114, 60)};
const Rgb kRoad = rgb(112, 104, 92), kRoadEdge = rgb(74, 70, 62), kRoadMark = rgb(160, 150, 120);
const Rgb kRiver[2] = {rgb(36, 84, 116), rgb(48, 104, 132)};
const Rgb kRoofs[3] = {rgb(150, 72, 58), rgb(104, 104, 116), rgb(136, 110, 80)};

struct Stage1 {
    int slices = 15;
    double coastX(double y) const {
        return 380 + 40 * (fractalNoise(y / 40.0, 3.0, 901u, 3) - 0.5);
    }
    double roadY(double x) const {
        double free = 150 + 46 * std::sin(x / 260.0) + 14 * std::sin(x / 77.0);
        double rep = 168 + 10 * std::sin(x * 2 * kPi / kSlice);
        double w = settle(x, slices);
        return free * (1 - w) + rep * w;
    }
    double riverX(double y) const {
        return 1520 + 26 * std::sin(y / 37.0) + 12 * std::sin(y / 13.0);
    }
    double lakeX(double y) const { return 2300 + 12 * std::sin(y / 23.0); }
};

Rgb stage1Pixel(const Stage1& s, int x, int y) {
    const double fx = x + 0.5, fy = y + 0.5;
    const double coast = s.coastX(fy);
    // Sea with wave streaks.
    if (fx < coast) {
        double depth = std::clamp((coast - fx) / 120.0, 0.0, 1.0);
        double wave = tiled(fx, fy, 41, 6, 11u, 2);
        if (coast - fx < 4 + 3 * wave)
            return kFoam;
        if (depth < 0.25)
            return pick(kShallow, 2, 0.5 + (wave - 0.5) * 2, x, y);
        // islets
        double islet = fractalNoise(fx / 50.0, fy / 50.0, 77u, 3);
        if (islet > 0.72 && fx < coast - 40) {
            if (islet > 0.76)
                return pick(kGrass, 3, (islet - 0.76) * 8, x, y);
            return kSandT[2];
        }
        if (islet > 0.68 && fx < coast - 40)
            return kShallow[1];
        double streak = std::sin(fx * 0.35 + fy * 0.9 + wave * 6) > 0.93 ? 0.35 : 0.0;
        return pick(kSea, 3, (1 - depth) * 0.6 + wave * 0.4 + streak, x, y);
    }
    if (fx < coast + 22)
        return pick(kSandT, 3, tiled(fx, fy, 41, 9, 12u, 2), x, y);
    // River with sandy banks, then a lake bank further on.
    double riverD = std::fabs(fx - s.riverX(fy));
    double roadD = std::fabs(fy - s.roadY(fx));
    if (riverD < 11 && !(roadD < 8))
        return pick(kRiver, 2, tiled(fx, fy, 41, 5, 13u, 2), x, y);
    if (riverD < 14 && !(roadD < 8))
        return kSandT[0];
    // A round lake with a ragged shore.
    double ldx = (fx - s.lakeX(fy)) / 48.0, ldy = (fy - 70) / 42.0;
    double shore = 0.8 + 0.35 * fractalNoise(fx / 14.0, fy / 14.0, 81u, 2);
    double lakeMask = (shore - std::sqrt(ldx * ldx + ldy * ldy)) * 45.0;
    if (lakeMask > 6)
        return pick(kRiver, 2, tiled(fx, fy, 41, 7, 14u, 2), x, y);
    if (lakeMask > 2)
        return kSandT[1];
    // Road with verges and a centre line.
    if (roadD < 6) {
        if (riverD < 14)
            return roadD < 5 ? rgb(128, 112, 92) : kRoadEdge;  // bridge
        if (roadD > 4.6)
            return kRoadEdge;
        if (roadD < 0.6 && ((x % 41) / 7) % 2 == 0 && x % 41 < 35)
            return kRoadMark;
        return kRoad;
    }
    // Woods and farmland.
    double wood = drifting(fx, fy, 150, 60, 31u, s.slices);
    double grain = tiled(fx, fy, 41, 4, 15u, 2);
    if (wood > 0.56) {
        // Round crowns on a jittered grid, lit from the top left.
        const double cell = 205.0 / 29;
        int gx = static_cast<int>(std::floor(fx / cell)),
            gy = static_cast<int>(std::floor(fy / cell));
        double best = 1e9, bdx = 0, bdy = 0;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                int cx = gx + i, cy = gy + j;
                std::uint32_t hx = static_cast<std::uint32_t>(((cx % 29) + 29) % 29);
                double px =
                    (cx + 0.2 + 0.6 * hashUnit(hx, static_cast<std::uint32_t>(cy), 3u)) * cell;
                double py =
                    (cy + 0.2 + 0.6 * hashUnit(hx, static_cast<std::uint32_t>(cy), 4u)) * cell;
                double dx = fx - px, dy = fy - py, d = dx * dx + dy * dy;
                if (d < best) {
                    best = d;
                    bdx = dx;
                    bdy = dy;
                }
            }
        double r = std::sqrt(best) / (cell * 0.75);
        if (r > 1.0)
            return kTree[0];
        double lit = 0.55 - (bdx + bdy) / (cell * 1.3) * 0.6 - r * 0.25;
        return pick(kTree, 4, std::clamp(lit + (wood - 0.56), 0.15, 1.0), x, y);
    }
    // Villages: roofs in rows along the road.
    double village = drifting(fx, fy, 180, 70, 41u, s.slices);
    if (village > 0.64 && roadD < 50) {
        int hx = static_cast<int>(std::floor(fx / 10.25)),
            hy = static_cast<int>(std::floor(fy / 11.0));
        std::uint32_t hk = static_cast<std::uint32_t>(((hx % 20) + 20) % 20);
        double lx = fx - hx * 10.25, ly = fy - hy * 11.0;
        if (hashUnit(hk, static_cast<std::uint32_t>(hy), 7u) < 0.6 && lx > 1.5 && lx < 8.5 &&
            ly > 2 && ly < 9) {
            Rgb roof = kRoofs[hash3(hk, static_cast<std::uint32_t>(hy), 8u) % 3];
            if (lx < 2.5 || ly < 3)
                return kRoadEdge;
            return ly < 5.5 ? mix(roof, rgb(255, 240, 200), 0.2) : scale(roof, 0.72);
        }
        if (lx > 9 || ly > 10)
            return mix(kRoad, kGrass[1], 0.5);
        return pick(kGrass, 3, grain, x, y);
    }
    // Fields: plots on a 41 x 30 grid with hedges, each with its own crop and rows.
    double hedgeJitter = 6 * (drifting(fx, 0, 90, 30, 51u, s.slices) - 0.5);
    int px = static_cast<int>(std::floor(fx / 41.0)),
        py = static_cast<int>(std::floor((fy + hedgeJitter) / 30.0));
    double lx = fx - px * 41.0, ly = fy + hedgeJitter - py * 30.0;
    std::uint32_t pk = static_cast<std::uint32_t>(px % 5);
    if (lx < 1.2 || ly < 1.2)
        return kTree[1];  // hedgerows
    double meadow = drifting(fx, fy, 120, 50, 61u, s.slices);
    if (meadow > 0.55)
        return pick(kGrass, 3, grain * 0.8 + 0.1, x, y);
    Rgb crop = kFieldTones[hash3(pk, static_cast<std::uint32_t>(py),
                                 9u + static_cast<std::uint32_t>(px >= 70 ? 0 : px / 5)) %
                           4];
    bool rows = (hash3(pk, static_cast<std::uint32_t>(py), 10u) & 1) != 0;
    double stripe = rows ? std::fmod(lx, 4.0) : std::fmod(ly, 4.0);
    return stripe < 1.0 ? scale(crop, 0.82)
                        : mix(crop, rgb(200, 190, 140), (grain - 0.5) * 0.3 + 0.05);
}

Image stage1Panorama() {
    Stage1 s1;
    Image img(s1.slices * kSlice, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < img.w; ++x) img.set(x, y, stage1Pixel(s1, x, y));
    return img;
}

void addSlices(Pictures& pics, const Image& pano, int stage) {
    int slices = pano.w / kSlice;
    for (int i = 0; i < slices; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "bg/s%d/st_%d_%02d.png", stage, stage, i);
        pics.push_back({name, pano.crop(i * kSlice, 0, kSlice, kHeight), 0, 0});
    }
}

// Title: a night sky over the sea, the ship climbing, and the name, all
// turned for the turned console; dark margins keep the credits (left) and
// the control help (right) readable.
Image title() {
    Image img(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            double t = x / 319.0;  // the turned reader's sky runs from the left edge (ground) up
            Rgb sky = mix(rgb(60, 30, 70), rgb(8, 10, 30), std::pow(t, 0.7));
            double q = t + (bayer(x, y) - 0.5) * 0.06;
            if (q < 0.18)
                sky = mix(rgb(18, 40, 70), rgb(30, 60, 90), q / 0.18);  // the sea
            if (hashUnit(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 5u) <
                0.006 * t)
                sky = rgb(220, 220, 255);
            img.set(x, y, sky);
        }
    // Dark panels behind the credits and the control help.
    for (int y = 60; y < 180; ++y)
        for (int x = 8; x < 32; ++x) img.set(x, y, mix(img.get(x, y), rgb(0, 0, 0), 0.6));
    for (int y = 8; y < 160; ++y)
        for (int x = 296; x < 320; ++x) img.set(x, y, mix(img.get(x, y), rgb(0, 0, 0), 0.6));
    // The name.
    TextStyle st;
    st.font = FontSize::Normal5x7;
    st.scale = 4;
    st.top = rgb(255, 250, 200);
    st.bottom = rgb(255, 120, 60);
    st.spacing = 1;
    Image name = renderText("ARCWING", st);
    Image turned = turnClockwise(name);
    img.blit(turned, 246, (240 - turned.h) / 2);
    TextStyle sub = st;
    sub.scale = 1;
    sub.top = rgb(200, 230, 255);
    sub.bottom = rgb(120, 170, 255);
    Image press = turnClockwise(renderText("INSERT COIN - PRESS START", sub));
    img.blit(press, 222, (240 - press.h) / 2);
    // The ship, large, climbing toward the reader's top (the screen's right).
    Image ship(30, 30);
    {
        const Ramp hull = ramp(rgb(206, 218, 236)), wing = ramp(rgb(52, 104, 206)),
                   canopy = ramp(rgb(90, 224, 255));
        Pen pen(ship);
        for (int side = 0; side < 2; ++side) {
            if (side == 1)
                pen.mirrorY(15);
            pen.poly({{8, 14}, {12, 3}, {17, 2.5}, {22, 13}}, wing);
            pen.poly({{2, 14}, {3, 8}, {7, 8}, {9, 14}}, wing);
        }
        pen.mirrorY(-1e10);
        pen.ellipse(15, 15, 13.5, 4.6, hull);
        pen.ellipse(19.5, 15, 4.5, 2.3, canopy);
        pen.ellipse(2, 15, 2.5, 2.2, ramp(rgb(255, 160, 50)), Shade::Glow);
        outline(ship, 0, 0, 30, 30);
    }
    img.blit(scaleUp(ship, 3), 112, 75);
    // Contrails behind it.
    for (int x = 40; x < 114; ++x)
        for (int k : {-1, 1}) {
            int y = 120 + k * 3;
            if (bayer(x, y) < (x - 40) / 74.0)
                img.set(x, y, rgb(200, 210, 230));
        }
    return img;
}

}  // namespace

std::vector<Image> panoramas() {
    return {stage1Panorama(), seaFortress()};
}

void drawScenery(Pictures& pics) {
    std::vector<Image> pano = panoramas();
    addSlices(pics, pano[0], 1);
    addSlices(pics, pano[1], 2);
    Image dummy(205, 240, rgb(0, 0, 0));
    pics.push_back({"bg/dummy.png", dummy, 0, 0});
    pics.push_back({"title.png", title(), 0, 0});
}
