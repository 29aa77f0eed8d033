// Pixel canvas and the drawing tools every picture is built from: shapes
// rasterised through an optional rotation, three-step shading, outlines,
// flash pictures, quarter turns and a small deterministic noise source.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace art {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

// The transparent colour of every keyed picture.
constexpr Rgb kKey{254, 102, 254};
// The near-black outline around every sprite.
constexpr Rgb kInk{16, 12, 28};

Rgb rgb(int r, int g, int b);
Rgb mix(Rgb a, Rgb b, double t);
Rgb scale(Rgb a, double f);
int luma(Rgb c);

// Four tones of one material: dark edge, shadow, base, light.
struct Ramp {
    Rgb c[4];
};
Ramp ramp(Rgb base);  // derives the four tones from a base colour

struct Image {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    Image() = default;
    Image(int width, int height, Rgb fill = kKey);
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    Rgb get(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
    void set(int x, int y, Rgb c) {
        if (inside(x, y))
            px[static_cast<std::size_t>(y * w + x)] = c;
    }
    bool key(int x, int y) const { return !inside(x, y) || get(x, y) == kKey; }
    void fill(int x0, int y0, int x1, int y1, Rgb c);  // inclusive corners
    void blit(const Image& src, int dx, int dy, bool keyed = true);
    Image crop(int x, int y, int cw, int ch) const;
};

// A pixel mask the size of the canvas it is drawn onto.
struct Mask {
    int w = 0, h = 0;
    std::vector<std::uint8_t> m;
    Mask(int width, int height)
        : w(width), h(height), m(static_cast<std::size_t>(width * height), 0) {}
    bool on(int x, int y) const {
        return x >= 0 && y >= 0 && x < w && y < h && m[static_cast<std::size_t>(y * w + x)] != 0;
    }
    void put(int x, int y) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            m[static_cast<std::size_t>(y * w + x)] = 1;
    }
};

struct Pt {
    double x, y;
};

// Whether a point lies inside a polygon (even-odd rule).
bool insidePolygon(const std::vector<Pt>& pts, double x, double y);

// How a filled shape is shaded.
enum class Shade {
    Flat,    // base tone only
    Bevel,   // dark rim, lit top-left edge, shaded bottom-right edge
    Pillow,  // dark rim and a rounded, lit-from-top-left body
    Glow,    // hot centre fading to the edge, no rim
};

// Draws shapes onto a region of an image, through a rotation about a pivot.
class Pen {
  public:
    Pen(Image& img, int ox = 0, int oy = 0, int cw = -1, int ch = -1);
    void rotate(double degrees, double px, double py);  // later shapes are turned
    void mirrorY(double axis);                          // later shapes are flipped top to bottom
    void poly(const std::vector<Pt>& pts, const Ramp& r, Shade s = Shade::Pillow);
    void ellipse(double cx, double cy, double rx, double ry, const Ramp& r,
                 Shade s = Shade::Pillow);
    void rect(double x0, double y0, double x1, double y1, const Ramp& r, Shade s = Shade::Bevel);
    void line(double x0, double y0, double x1, double y1, double width, const Ramp& r,
              Shade s = Shade::Flat);
    void dot(double x, double y, Rgb c);
    void shape(const std::function<bool(double, double)>& inside, const Ramp& r, Shade s);

  private:
    Pt toLocal(double x, double y) const;
    Pt toCanvas(double x, double y) const;
    Image& img_;
    int ox_, oy_, cw_, ch_;
    double ang_ = 0, px_ = 0, py_ = 0, mirror_ = -1e9;
};

void paint(Image& img, const Mask& mask, const Ramp& r, Shade s);
// Outlines every keyed pixel that touches the picture inside the given cell.
void outline(Image& img, int x0, int y0, int cw, int ch, Rgb ink = kInk);
// The same picture lit up: everything but the darkest outline turns near-white.
Image flash(const Image& src);
// Quarter turn clockwise: the picture's top ends up pointing right.
Image turnClockwise(const Image& src);
Image scaleUp(const Image& src, int factor);

// Ordered-dither threshold in [0, 1) for a pixel.
double bayer(int x, int y);

// Deterministic hash noise.
std::uint32_t hash3(std::uint32_t a, std::uint32_t b, std::uint32_t c);
double hashUnit(std::uint32_t a, std::uint32_t b, std::uint32_t c);  // [0, 1)
// Smooth value noise; `periodX` > 0 makes it repeat every periodX cells in x.
double valueNoise(double x, double y, std::uint32_t seed, int periodX = 0);
double fractalNoise(double x, double y, std::uint32_t seed, int octaves, int periodX = 0);

// Small deterministic random stream.
class Rng {
  public:
    explicit Rng(std::uint32_t seed) : s_(seed * 2654435761u + 1u) {}
    std::uint32_t next();
    int range(int lo, int hi);  // inclusive
    double unit();

  private:
    std::uint32_t s_;
};

}  // namespace art
