// The ten sound effects, synthesised from oscillators, noise, envelopes and
// pitch sweeps. Every sound fades in and out (no click) and is normalised to
// the peak its row of the loudness plan (sound_plan.h) gives it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "assets.h"
#include "sound_plan.h"

namespace {

constexpr double kRate = 22050.0;
constexpr double kPi = 3.14159265358979323846;

struct Voice {
    std::vector<double> s;
    explicit Voice(double seconds) : s(static_cast<std::size_t>(seconds * kRate), 0.0) {}
    std::size_t n() const { return s.size(); }
};

double t(std::size_t i) {
    return static_cast<double>(i) / kRate;
}

// A tone whose frequency moves from f0 to f1 along an exponential sweep,
// shaped by `shape` (0 sine, 1 square-ish) and an attack/decay envelope.
void tone(Voice& v, double start, double len, double f0, double f1, double amp, double shape,
          double decay) {
    double phase = 0;
    std::size_t a = static_cast<std::size_t>(start * kRate);
    std::size_t b = std::min(v.n(), static_cast<std::size_t>((start + len) * kRate));
    for (std::size_t i = a; i < b; ++i) {
        double u = (t(i) - start) / len;
        double f = f0 * std::pow(f1 / f0, u);
        phase += 2 * kPi * f / kRate;
        double x = std::sin(phase);
        if (shape > 0)
            x = (1 - shape) * x + shape * std::tanh(x * 6);
        v.s[i] += amp * x * std::exp(-u * decay);
    }
}

// Noise through a low-pass filter whose cut-off sweeps from c0 to c1 (Hz).
void noise(Voice& v, double start, double len, double c0, double c1, double amp, double decay,
           std::uint32_t seed) {
    art::Rng rng(seed);
    double lp = 0, lp2 = 0;
    std::size_t a = static_cast<std::size_t>(start * kRate);
    std::size_t b = std::min(v.n(), static_cast<std::size_t>((start + len) * kRate));
    for (std::size_t i = a; i < b; ++i) {
        double u = (t(i) - start) / len;
        double cut = c0 * std::pow(c1 / c0, u);
        double k = 1 - std::exp(-2 * kPi * cut / kRate);
        double w = rng.unit() * 2 - 1;
        lp += k * (w - lp);
        lp2 += k * (lp - lp2);
        v.s[i] += amp * lp2 * 3.0 * std::exp(-u * decay);
    }
}

double planPeak(const char* name) {
    for (const soundplan::Level& level : soundplan::kLevels) {
        if (std::strcmp(level.name, name) == 0)
            return 32767.0 * std::pow(10.0, level.peakDb / 20.0);
    }
    return 0.0;  // not in the plan: silent, and the tests say so
}

// Fades both ends, then normalises to the plan's peak; `drive` above 1
// saturates the peaks softly first, so noisy explosions sound full for their
// peak. Fades are raised cosines: no corner at either end.
std::vector<std::int16_t> finish(const char* name, Voice& v, double fadeIn = 0.004,
                                 double fadeOut = 0.02, double drive = 1.0) {
    const double in = fadeIn * kRate, out = fadeOut * kRate;
    for (std::size_t i = 0; i < v.n(); ++i) {
        const double fromStart = static_cast<double>(i);
        const double toEnd = static_cast<double>(v.n() - 1 - i);
        double g = 1.0;
        if (fromStart < in)
            g = 0.5 - 0.5 * std::cos(kPi * fromStart / in);
        if (toEnd < out)
            g = std::min(g, 0.5 - 0.5 * std::cos(kPi * toEnd / out));
        v.s[i] *= g;
    }
    double peak = 1e-9;
    for (double x : v.s) peak = std::max(peak, std::fabs(x));
    if (drive > 1.0) {
        for (double& x : v.s) x = std::tanh(drive * x / peak);
        peak = std::tanh(drive);
    }
    const double target = planPeak(name);
    std::vector<std::int16_t> out16(v.n());
    for (std::size_t i = 0; i < v.n(); ++i)
        out16[i] = static_cast<std::int16_t>(std::lround(v.s[i] / peak * target));
    return out16;
}

}  // namespace

// Each sound stops once it has died away: the mixer has eight channels, and a
// quiet tail holds one that the next explosion needs. The explosions are cut
// where their tails are 20 dB and more under their start, the sparks and the
// volley after a few tens of milliseconds.
std::vector<Sound> makeSounds() {
    std::vector<Sound> sounds;
    auto add = [&](const char* name, std::vector<std::int16_t> samples) {
        sounds.push_back({std::string("sounds/") + name + "-au.wav", std::move(samples)});
    };
    {  // coin: two rising chimes
        Voice v(0.34);
        tone(v, 0.0, 0.08, 988, 988, 0.6, 0.4, 1.0);
        tone(v, 0.07, 0.27, 1319, 1319, 0.6, 0.4, 3.0);
        add("coin", finish("coin", v));
    }
    {  // countdown: a short bell tick
        Voice v(0.16);
        tone(v, 0.0, 0.16, 660, 640, 0.7, 0.0, 5.0);
        tone(v, 0.0, 0.16, 1320, 1280, 0.25, 0.0, 8.0);
        add("countdown", finish("countdown", v));
    }
    {  // blast: a thump and a rushing plasma roar
        Voice v(0.6);
        tone(v, 0.0, 0.4, 140, 45, 0.8, 0.2, 3.0);
        noise(v, 0.0, 0.75, 5000, 300, 0.9, 3.5, 101u);
        tone(v, 0.0, 0.3, 1200, 200, 0.15, 0.5, 4.0);
        add("blast", finish("blast", v, 0.004, 0.12, 3.0));
    }
    {  // boom1: a small, bright explosion
        Voice v(0.4);
        noise(v, 0.0, 0.5, 3500, 250, 1.0, 4.5, 202u);
        tone(v, 0.0, 0.2, 110, 50, 0.6, 0.3, 4.0);
        add("boom1", finish("boom1", v, 0.004, 0.08, 3.0));
    }
    {  // boom2: a large, deep explosion with a rumbling tail
        Voice v(0.7);
        noise(v, 0.0, 0.95, 1800, 90, 1.0, 3.0, 303u);
        noise(v, 0.0, 0.15, 6000, 2000, 0.4, 6.0, 304u);
        tone(v, 0.0, 0.5, 80, 32, 0.8, 0.3, 2.5);
        add("boom2", finish("boom2", v, 0.004, 0.15, 3.0));
    }
    {  // missile: a rising whoosh
        Voice v(0.45);
        noise(v, 0.0, 0.45, 400, 4000, 0.8, 1.5, 404u);
        tone(v, 0.0, 0.45, 220, 700, 0.25, 0.6, 1.8);
        add("missile", finish("missile", v, 0.02, 0.08));
    }
    {  // spark1: a high metallic tick
        Voice v(0.05);
        tone(v, 0.0, 0.06, 2600, 2200, 0.6, 0.1, 6.0);
        noise(v, 0.0, 0.03, 8000, 4000, 0.4, 5.0, 505u);
        add("spark1", finish("spark1", v, 0.003, 0.015));
    }
    {  // spark2: a lower, duller tick
        Voice v(0.055);
        tone(v, 0.0, 0.07, 1500, 1100, 0.6, 0.3, 6.0);
        noise(v, 0.0, 0.03, 5000, 2000, 0.3, 5.0, 606u);
        add("spark2", finish("spark2", v, 0.003, 0.015));
    }
    {  // shot1: a quick laser chirp, falling; soft at its start and rounder than a
       // square, since a held fire button repeats it twenty times a second
        Voice v(0.08);
        tone(v, 0.0, 0.08, 1600, 420, 0.7, 0.4, 3.0);
        add("shot1", finish("shot1", v, 0.008, 0.025));
    }
    {  // shot2: a heavier, buzzier shot
        Voice v(0.13);
        tone(v, 0.0, 0.13, 900, 240, 0.6, 0.9, 2.0);
        noise(v, 0.0, 0.05, 6000, 1500, 0.3, 4.0, 707u);
        add("shot2", finish("shot2", v, 0.006, 0.025));
    }
    return sounds;
}
