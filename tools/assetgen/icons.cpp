// The desktop icon: the player's ship, taken from its own sprite and flying up as the game's
// upright window shows it, on a rounded sunset badge, at every size of the hicolor theme.
// Large sizes scale the sprite up by whole pixels so it stays crisp pixel art; small ones
// average it down and then make every pixel wholly ship or wholly badge, so the ship still
// reads at 16 x 16.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "assets.h"
#include "writers.h"

using namespace art;

namespace {

constexpr int kShipCell = 30;  // the ship sprite's cells are 30 x 30, cell 0 on top

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;  // premultiplied, 0..1
};

struct Layer {
    int size;
    std::vector<Rgba> px;
    explicit Layer(int s) : size(s), px(static_cast<std::size_t>(s * s)) {}
    Rgba& at(int x, int y) { return px[static_cast<std::size_t>(y * size + x)]; }
    const Rgba& at(int x, int y) const { return px[static_cast<std::size_t>(y * size + x)]; }
};

Rgba opaque(Rgb c) {
    return {c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0};
}

Rgba over(const Rgba& top, const Rgba& bottom) {
    const double k = 1.0 - top.a;
    return {top.r + bottom.r * k, top.g + bottom.g * k, top.b + bottom.b * k, top.a + bottom.a * k};
}

// The ship's first cell, with the transparent colour turned into real transparency.
Layer shipSprite() {
    Layer ship(kShipCell);
    for (const Picture& p : [] {
             Pictures pics;
             drawPlayerAndEffects(pics);
             return pics;
         }()) {
        if (p.path != "sprite/p1.bmp")
            continue;
        // Turned a quarter counter-clockwise, nose up, as the upright window shows it.
        for (int y = 0; y < kShipCell; ++y)
            for (int x = 0; x < kShipCell; ++x)
                if (!p.img.key(kShipCell - 1 - y, x))
                    ship.at(x, y) = opaque(p.img.get(kShipCell - 1 - y, x));
    }
    return ship;
}

// The sprite at `box` pixels square: whole-pixel enlargement when it fits at least twice,
// otherwise each target pixel averages the sprite's pixels it covers.
Layer resample(const Layer& src, int box) {
    Layer out(box);
    const int factor = box / src.size;
    if (factor >= 2) {
        const int pad = (box - src.size * factor) / 2;
        for (int y = 0; y < src.size * factor; ++y)
            for (int x = 0; x < src.size * factor; ++x)
                out.at(pad + x, pad + y) = src.at(x / factor, y / factor);
        return out;
    }
    const double step = static_cast<double>(src.size) / box;
    constexpr int kSub = 8;
    for (int y = 0; y < box; ++y)
        for (int x = 0; x < box; ++x) {
            Rgba sum;
            for (int j = 0; j < kSub; ++j)
                for (int i = 0; i < kSub; ++i) {
                    const int sx = static_cast<int>((x + (i + 0.5) / kSub) * step);
                    const int sy = static_cast<int>((y + (j + 0.5) / kSub) * step);
                    const Rgba& c = src.at(std::min(sx, src.size - 1), std::min(sy, src.size - 1));
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                    sum.a += c.a;
                }
            const double n = kSub * kSub;
            out.at(x, y) = {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
        }
    // Averaging washes the ink outline into the badge; a pixel that is partly ship becomes
    // wholly ship, and one that borders on nothing but badge keeps the outline's dark edge.
    for (Rgba& c : out.px) {
        if (c.a > 0.25) {
            c = {c.r / c.a, c.g / c.a, c.b / c.a, 1.0};
        } else {
            c = {};
        }
    }
    return out;
}

// Coverage of the rounded square badge at a point, for smooth corners.
double badgeCoverage(int size, int x, int y) {
    const double margin = size / 16.0;
    const double radius = size * 0.22;
    const double lo = margin + radius, hi = size - margin - radius;
    constexpr int kSub = 4;
    int inside = 0;
    for (int j = 0; j < kSub; ++j)
        for (int i = 0; i < kSub; ++i) {
            const double px = x + (i + 0.5) / kSub, py = y + (j + 0.5) / kSub;
            const double dx = std::max({lo - px, 0.0, px - hi});
            const double dy = std::max({lo - py, 0.0, py - hi});
            inside += dx * dx + dy * dy <= radius * radius ? 1 : 0;
        }
    return static_cast<double>(inside) / (kSub * kSub);
}

Layer icon(const Layer& ship, int size) {
    Layer out(size);
    const Rgb top = rgb(255, 196, 96), bottom = rgb(214, 66, 104), rim = rgb(255, 236, 190);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double cover = badgeCoverage(size, x, y);
            if (cover == 0)
                continue;
            Rgb c = mix(top, bottom, (y + 0.5) / size);
            // A lit rim along the badge's edge, one pixel wide at every size.
            if (cover < 1 || badgeCoverage(size, x, y - 1) < 1 || badgeCoverage(size, x - 1, y) < 1)
                c = mix(c, rim, 0.55);
            const Rgba solid = opaque(c);
            out.at(x, y) = {solid.r * cover, solid.g * cover, solid.b * cover, cover};
        }
    const int box = size < 32 ? size - 2 : size * 15 / 16;
    const Layer art = resample(ship, box);
    const int offset = (size - box) / 2;
    for (int y = 0; y < box; ++y)
        for (int x = 0; x < box; ++x)
            out.at(offset + x, offset + y) = over(art.at(x, y), out.at(offset + x, offset + y));
    return out;
}

std::vector<std::uint8_t> toBytes(const Layer& layer) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(layer.px.size() * 4);
    auto channel = [](double v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    for (const Rgba& c : layer.px) {
        const double a = c.a > 0 ? c.a : 1.0;
        bytes.insert(bytes.end(),
                     {channel(c.r / a), channel(c.g / a), channel(c.b / a), channel(c.a)});
    }
    return bytes;
}

constexpr std::array<int, 8> kIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

}  // namespace

bool writeIcons(const std::string& dir) {
    const Layer ship = shipSprite();
    bool ok = true;
    for (int size : kIconSizes) {
        const std::string path =
            dir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/arcwing.png";
        if (!out::savePngRgba(path, size, size, toBytes(icon(ship, size)))) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok;
}
