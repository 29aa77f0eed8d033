// Drawing tools shared by every picture.
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {
std::uint8_t clampByte(double v) {
    // Rounds to nearest before clamping, so overshoot saturates instead of wrapping: 260.4 becomes
    // 255 and -3 becomes 0.
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
}
constexpr double kPi = 3.14159265358979323846;
}  // namespace

Rgb rgb(int r, int g, int b) {
    // The casts keep only the low eight bits, so callers must pass 0 to 255; 256 would wrap to 0.
    return Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
               static_cast<std::uint8_t>(b)};
}

Rgb mix(Rgb a, Rgb b, double t) {
    // Channels promote to int, so a falling channel gives a negative difference. With t at 0 the
    // result is a, at 1 it is b, and beyond that range it extrapolates until clampByte stops it.
    return Rgb{clampByte(a.r + (b.r - a.r) * t), clampByte(a.g + (b.g - a.g) * t),
               clampByte(a.b + (b.b - a.b) * t)};
}

Rgb scale(Rgb a, double f) {
    return Rgb{clampByte(a.r * f), clampByte(a.g * f), clampByte(a.b * f)};
}

int luma(Rgb c) {
    // The weights add up to 1000, which keeps the result within 0 to 255. kInk works out as 15020
    // / 1000, so 15.
    return (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
}

Ramp ramp(Rgb base) {
    // Shadows lean toward blue-violet and lights toward warm white, as in most pixel art.
    Rgb shadowTint = rgb(40, 30, 80);
    Rgb lightTint = rgb(255, 250, 220);
    // Callers index these by position: 0 edge, 1 shadow, 2 the untouched base, 3 light. For base
    // (196, 48, 60), scaling by 0.35 gives (69, 17, 21) and the tint then makes the edge tone (59,
    // 22, 42).
    return Ramp{{mix(scale(base, 0.35), shadowTint, 0.35), mix(scale(base, 0.68), shadowTint, 0.2),
                 base, mix(base, lightTint, 0.45)}};
}

Image::Image(int width, int height, Rgb fillColour)
    : w(width), h(height), px(static_cast<std::size_t>(width * height), fillColour) {}

void Image::fill(int x0, int y0, int x1, int y1, Rgb c) {
    // Both corners are included. Clipping the loop bounds first skips off-image pixels, and
    // reversed corners draw nothing.
    for (int y = std::max(0, y0); y <= std::min(h - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(w - 1, x1); ++x) set(x, y, c);
}

void Image::blit(const Image& src, int dx, int dy, bool keyed) {
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            Rgb c = src.get(x, y);
            // Skipping key pixels keeps the destination visible through them; with keyed false
            // they are copied and make those places transparent. Parts that fall outside the
            // destination are dropped by set.
            if (keyed && c == kKey)
                continue;
            set(dx + x, dy + y, c);
        }
}

Image Image::crop(int x, int y, int cw, int ch) const {
    // The new image starts out as kKey, so any part of the window beyond the source stays
    // transparent. The inside test is needed because get does no bounds check.
    Image out(cw, ch);
    for (int j = 0; j < ch; ++j)
        for (int i = 0; i < cw; ++i)
            if (inside(x + i, y + j))
                out.set(i, j, get(x + i, y + j));
    return out;
}

// A negative cell size means the full image width or height. The pen keeps a reference, so the
// image must outlive it.
Pen::Pen(Image& img, int ox, int oy, int cw, int ch)
    : img_(img), ox_(ox), oy_(oy), cw_(cw < 0 ? img.w : cw), ch_(ch < 0 ? img.h : ch) {}

void Pen::rotate(double degrees, double px, double py) {
    // Replaces the earlier angle and pivot rather than adding to them. As y grows downward, a
    // positive angle turns clockwise on screen and lifts the left end of a shape. The pivot is in
    // cell coordinates.
    ang_ = degrees * kPi / 180.0;
    px_ = px;
    py_ = py;
}

void Pen::mirrorY(double axis) {
    mirror_ = axis;
}

Pt Pen::toLocal(double x, double y) const {
    // Cell coordinates of a pixel centre back to the shape's own frame.
    double c = std::cos(-ang_), s = std::sin(-ang_);
    double dx = x - px_, dy = y - py_;
    Pt p{px_ + dx * c - dy * s, py_ + dx * s + dy * c};
    // Undoes toCanvas in reverse order: rotation first, then the mirror. Swapping the two would
    // flip the shape about a tilted axis. Any axis at or below -1e8 means no mirror.
    if (mirror_ > -1e8)
        p.y = 2 * mirror_ - p.y;
    return p;
}

Pt Pen::toCanvas(double x, double y) const {
    if (mirror_ > -1e8)
        y = 2 * mirror_ - y;
    double c = std::cos(ang_), s = std::sin(ang_);
    double dx = x - px_, dy = y - py_;
    return Pt{px_ + dx * c - dy * s, py_ + dx * s + dy * c};
}

// Works backwards from pixels to shape: each cell pixel is mapped into the shape's frame and
// tested there, so a rotated shape gets no holes. Nothing is drawn outside the pen's cell.
void Pen::shape(const std::function<bool(double, double)>& insideFn, const Ramp& r, Shade s) {
    Mask mask(img_.w, img_.h);
    for (int y = 0; y < ch_; ++y)
        for (int x = 0; x < cw_; ++x) {
            // Testing at pixel centres means a span from 5 to 7 covers pixels 5 and 6, whose
            // centres are 5.5 and 6.5.
            Pt p = toLocal(x + 0.5, y + 0.5);
            if (insideFn(p.x, p.y))
                mask.put(ox_ + x, oy_ + y);
        }
    // Shading runs on the finished mask in image coordinates, so the light stays at the top left
    // however the shape was turned or mirrored.
    paint(img_, mask, r, s);
}

bool insidePolygon(const std::vector<Pt>& pts, double x, double y) {
    bool in = false;
    // j trails i by one and starts at the last point, which closes the polygon. An empty list
    // skips the loop and returns false.
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Pt& a = pts[i];
        const Pt& b = pts[j];
        // The first test passes only edges that span y, so the division never sees a horizontal
        // edge. Using > on both ends counts a shared vertex once.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

void Pen::poly(const std::vector<Pt>& pts, const Ramp& r, Shade s) {
    shape([&pts](double x, double y) { return insidePolygon(pts, x, y); }, r, s);
}

void Pen::ellipse(double cx, double cy, double rx, double ry, const Ramp& r, Shade s) {
    shape(
        [=](double x, double y) {
            double dx = (x - cx) / rx, dy = (y - cy) / ry;
            return dx * dx + dy * dy <= 1.0;
        },
        r, s);
}

void Pen::rect(double x0, double y0, double x1, double y1, const Ramp& r, Shade s) {
    shape([=](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }, r, s);
}

void Pen::line(double x0, double y0, double x1, double y1, double width, const Ramp& r, Shade s) {
    double half = width / 2;
    shape(
        [=](double x, double y) {
            double vx = x1 - x0, vy = y1 - y0;
            double len2 = vx * vx + vy * vy;
            // t is the nearest position along the segment; clamping it gives round ends that reach
            // half the width past each endpoint. A zero-length line becomes a disc.
            double t =
                len2 > 0 ? std::clamp(((x - x0) * vx + (y - y0) * vy) / len2, 0.0, 1.0) : 0.0;
            double dx = x - (x0 + t * vx), dy = y - (y0 + t * vy);
            return dx * dx + dy * dy <= half * half;
        },
        r, s);
}

void Pen::dot(double x, double y, Rgb c) {
    Pt p = toCanvas(x + 0.5, y + 0.5);
    // floor sends -0.3 to -1, which the bounds test rejects; a plain cast would pull it into
    // column 0.
    int ix = static_cast<int>(std::floor(p.x)), iy = static_cast<int>(std::floor(p.y));
    if (ix >= 0 && iy >= 0 && ix < cw_ && iy < ch_)
        img_.set(ox_ + ix, oy_ + iy, c);
}

double bayer(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The pattern repeats every four pixels. Values run from 0.03125 to 0.96875 and average 0.5,
    // so subtracting 0.5 gives a dither without bias.
    return (m[y & 3][x & 3] + 0.5) / 16.0;
}

void paint(Image& img, const Mask& mask, const Ramp& r, Shade s) {
    const int w = mask.w, h = mask.h;
    // Only the four direct neighbours count, and off-mask includes off-image, so a shape cut by
    // the image border still gets a rim there. Callers check that the pixel itself is on.
    auto rim = [&](int x, int y) {
        return !mask.on(x - 1, y) || !mask.on(x + 1, y) || !mask.on(x, y - 1) || !mask.on(x, y + 1);
    };
    if (s == Shade::Flat) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (mask.on(x, y))
                    img.set(x, y, r.c[2]);
        return;
    }
    if (s == Shade::Bevel) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!mask.on(x, y))
                    continue;
                Rgb c = r.c[2];
                if (rim(x, y)) {
                    c = r.c[0];
                } else if (rim(x - 1, y) || rim(x, y - 1)) {
                    c = r.c[3];
                } else if (rim(x + 1, y) || rim(x, y + 1)) {
                    c = r.c[1];
                }
                img.set(x, y, c);
            }
        return;
    }
    // Distance from the shape's edge, for the rounded and glowing shades.
    std::vector<double> d(static_cast<std::size_t>(w * h), 0.0);
    auto at = [&](int x, int y) -> double& { return d[static_cast<std::size_t>(y * w + x)]; };
    const double big = 1e9;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) at(x, y) = mask.on(x, y) ? big : 0.0;
    auto relax = [&](int x, int y, int nx, int ny, double cost) {
        // Beyond the image counts as distance zero, the same as background, so edge pixels get 1
        // like any other rim pixel.
        double v = (nx < 0 || ny < 0 || nx >= w || ny >= h) ? 0.0 : at(nx, ny);
        if (v + cost < at(x, y))
            at(x, y) = v + cost;
    };
    // Two sweeps are enough: this one carries distances from the left and above, the next from the
    // right and below. Each reads neighbours its own direction has already updated, so the loop
    // directions matter.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (mask.on(x, y)) {
                relax(x, y, x - 1, y, 1.0);
                relax(x, y, x, y - 1, 1.0);
                relax(x, y, x - 1, y - 1, 1.4142);
                relax(x, y, x + 1, y - 1, 1.4142);
            }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x)
            if (mask.on(x, y)) {
                relax(x, y, x + 1, y, 1.0);
                relax(x, y, x, y + 1, 1.0);
                relax(x, y, x + 1, y + 1, 1.4142);
                relax(x, y, x - 1, y + 1, 1.4142);
            }
    double maxD = 0;
    for (double v : d) maxD = std::max(maxD, v);
    if (s == Shade::Glow) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!mask.on(x, y))
                    continue;
                // Runs from 0 at the edge, where distance is 1, to 1 at the deepest pixel. Shapes
                // too thin to have depth take 1, which also avoids dividing by zero.
                double t = maxD > 1 ? (at(x, y) - 1) / (maxD - 1) : 1.0;
                double v = t * 3.0 + bayer(x, y) - 0.5;
                // Tone 0 is never used, hence no dark rim. At t = 0.3, v falls between about 0.43
                // and 1.37, so shadow and base are dithered together.
                int i = std::clamp(static_cast<int>(std::floor(v)) + 1, 1, 3);
                img.set(x, y, t > 0.8 ? mix(r.c[3], rgb(255, 255, 255), 0.6) : r.c[i]);
            }
        return;
    }
    // Width of the rounded border. Pixels deeper than 4 share one height, so large shapes get a
    // flat top.
    const double radius = std::min(4.0, std::max(1.5, maxD));
    auto height = [&](int x, int y) {
        if (!mask.on(x, y))
            return 0.0;
        double t = std::min(at(x, y), radius) / radius;
        // Quarter-circle profile: with radius 4, a pixel at distance 2 has t = 0.5 and height
        // about 3.46.
        return std::sqrt(std::max(0.0, 1.0 - (1.0 - t) * (1.0 - t))) * radius;
    };
    const double lx = -0.55, ly = -0.65, lz = 0.52;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!mask.on(x, y))
                continue;
            if (rim(x, y)) {
                img.set(x, y, r.c[0]);
                continue;
            }
            double gx = (height(x + 1, y) - height(x - 1, y)) / 2;
            double gy = (height(x, y + 1) - height(x, y - 1)) / 2;
            double nx = -gx, ny = -gy, nz = 1.0;
            double len = std::sqrt(nx * nx + ny * ny + nz * nz);
            double light = (nx * lx + ny * ly + nz * lz) / len;  // about -0.3 .. 1
            // On a flat top light is 0.52, so v is about 1.27 plus or minus 0.33: mostly base
            // tone, with a few pixels dropping to shadow.
            double v = (light - 0.1) / 0.33 + (bayer(x, y) - 0.5) * 0.7;
            int i = std::clamp(static_cast<int>(std::floor(v)) + 1, 1, 3);
            img.set(x, y, r.c[i]);
        }
}

void outline(Image& img, int x0, int y0, int cw, int ch, Rgb ink) {
    // Neighbours are read from this copy, because ink written to img would otherwise count as
    // solid and spread across the cell.
    Image copy = img;
    auto solid = [&](int x, int y) {
        return x >= x0 && y >= y0 && x < x0 + cw && y < y0 + ch && !copy.key(x, y);
    };
    for (int y = y0; y < y0 + ch; ++y)
        for (int x = x0; x < x0 + cw; ++x)
            if (copy.key(x, y) &&
                (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1)))
                img.set(x, y, ink);
}

Image flash(const Image& src) {
    Image out = src;
    for (auto& c : out.px) {
        // Dark pixels keep their colour so the outline survives; kInk has luma 15.
        if (c == kKey || luma(c) < 34)
            continue;
        Rgb lit = mix(c, rgb(255, 255, 255), 0.78);
        // A lit colour equal to the key would turn transparent. At 0.78 each channel is at least
        // 199, so the key's green of 102 is out of reach; the guard matters if that factor is
        // lowered a lot.
        c = lit == kKey ? rgb(255, 255, 255) : lit;
    }
    return out;
}

Image turnClockwise(const Image& src) {
    Image out(src.h, src.w);
    // Source row 0 lands in the last column, and width and height swap.
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) out.set(src.h - 1 - y, x, src.get(x, y));
    return out;
}

Image scaleUp(const Image& src, int factor) {
    Image out(src.w * factor, src.h * factor);
    // Walks the output and divides back: with factor 3, output columns 3 to 5 all read source
    // column 1.
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) out.set(x, y, src.get(x / factor, y / factor));
    return out;
}

std::uint32_t hash3(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // Relies on unsigned wraparound. Each argument has its own multiplier, so swapping arguments
    // changes the result; the shifts and multiplies below spread high bits into low ones.
    std::uint32_t h =
        a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

double hashUnit(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // Keeps the top 24 bits and divides by 2^24, so the result stays below 1.
    return (hash3(a, b, c) >> 8) / 16777216.0;
}

double valueNoise(double x, double y, std::uint32_t seed, int periodX) {
    double fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    double tx = x - fx, ty = y - fy;
    // Smoothstep flattens the slope at cell borders, which hides the grid: 0.25 becomes 0.15625.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto corner = [&](int cx, int cy) {
        if (periodX > 0)
            cx = ((cx % periodX) + periodX) % periodX;
        return hashUnit(static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cy), seed);
    };
    double a = corner(ix, iy), b = corner(ix + 1, iy), c = corner(ix, iy + 1),
           e = corner(ix + 1, iy + 1);
    return (a + (b - a) * tx) * (1 - ty) + (c + (e - c) * tx) * ty;
}

double fractalNoise(double x, double y, std::uint32_t seed, int octaves, int periodX) {
    double sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise(x, y, seed + static_cast<std::uint32_t>(o) * 101u, periodX);
        norm += amp;
        amp *= 0.5;
        x *= 2;
        y *= 2;
        // x doubles per octave, so the period must double too for the sum to repeat over the
        // original span; 0 stays 0. Dividing by norm below keeps the result in range and needs at
        // least one octave.
        periodX *= 2;
    }
    return sum / norm;
}

std::uint32_t Rng::next() {
    // The returned value is the whole state, so one seed gives one fixed sequence, and an added or
    // removed call shifts everything drawn after it.
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
}

int Rng::range(int lo, int hi) {
    // hi must not be below lo: the span hi - lo + 1 is the divisor. Each call uses up one draw.
    return lo + static_cast<int>(next() % static_cast<std::uint32_t>(hi - lo + 1));
}

double Rng::unit() {
    return (next() >> 8) / 16777216.0;
}

}  // namespace art
