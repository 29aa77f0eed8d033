// The pacing rule played against simulated displays for ten minutes: the game's speed, how long
// each frame stays on screen, and what happens when presents stall.
#include "desktop/display_pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace arcwing {
namespace {

using display_pacing::kSecond;
constexpr std::int64_t kMillisecond = 1'000'000;
constexpr std::int64_t kTenMinutes = 600 * kSecond;
constexpr std::int64_t kNominalFrames = 36'000;  // ten minutes at 60 frames a second
constexpr double kNtsc = 60000.0 / 1001.0;       // the "59.94 Hz" of many panels and TVs

// A display refreshing `hz` times a second, of which SDL reports `reportedHz`. The loop runs the
// game frames it is told to (a millisecond each), presents, and blocks until the first refresh
// after that; the present returns up to `jitter` later (the thread's wake-up). `stallAt` makes
// one refresh's work last `stallFor` (a dragged window, a busy machine). Every refresh is
// presented, as the page presents every requestAnimationFrame (and the desktop up to 100 Hz).
struct Display {
    std::string name;
    double hz;
    int reportedHz;
    int expectedRefreshesPerFrame;  // 0: the 60 Hz clock picks the refreshes
    std::int64_t stallAt = 0;
    std::int64_t stallFor = 0;
    std::int64_t jitter = kMillisecond;
};

void PrintTo(const Display& display, std::ostream* os) {
    *os << display.name;
}

struct Figures {
    std::int64_t frames = 0;  // game frames advanced
    // How long a frame stays on screen, in refreshes and in nanoseconds.
    std::int64_t shortestRefreshes = std::numeric_limits<std::int64_t>::max();
    std::int64_t longestRefreshes = 0;
    std::int64_t shortest = std::numeric_limits<std::int64_t>::max();
    std::int64_t longest = 0;
    int skipped = 0;     // frames run but never on screen (two or more run for one refresh)
    int held = 0;        // frames on screen a refresh longer than the display's rate allows
    int mostAtOnce = 0;  // frames run for one refresh
    DisplayPacing::Mode mode = DisplayPacing::Mode::Clock;
    int refreshesPerFrame = 0;
};

// Deterministic wake-up delays, uniform in [0, jitter).
struct Jitter {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::int64_t next(std::int64_t jitter) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return jitter > 0 ? static_cast<std::int64_t>(state % static_cast<std::uint64_t>(jitter))
                          : 0;
    }
};

// Frames on screen are counted from `settle` on, as the first seconds learn the refresh, and
// leaving out a tenth of a second either side of a stall: the picture stays through the stall,
// and the frames caught up after it are shown briefly or not at all.
Figures play(const Display& display) {
    const std::int64_t duration = kTenMinutes;
    const std::int64_t settle = 3 * kSecond;
    const std::int64_t start = 5 * kSecond;  // the monotonic clock does not start at zero
    const double period = kSecond / display.hz;
    const auto refreshTime = [&](std::int64_t refresh) -> std::int64_t {
        return start + std::llround(static_cast<double>(refresh) * period);
    };
    const std::int64_t ceiling = static_cast<std::int64_t>(std::ceil(display.hz / 60 - 1e-9));

    DisplayPacing pacing(display.reportedHz, DisplayPacing::Presents::EveryRefresh);
    Jitter jitter;
    Figures f;
    std::int64_t now = start + kMillisecond / 3;
    std::int64_t shownRefresh = -1;  // refresh on which the picture on screen first appeared
    bool stalled = false;
    for (;;) {
        const int frames = pacing.framesToRun(now);
        f.frames += frames;
        f.skipped += std::max(0, frames - 1);
        f.mostAtOnce = std::max(f.mostAtOnce, frames);
        now += frames * kMillisecond + kMillisecond / 5;
        if (!stalled && display.stallFor > 0 && now - start >= display.stallAt) {
            stalled = true;
            now += display.stallFor;
        }
        // The present waits for the first refresh at or after now.
        std::int64_t refresh =
            static_cast<std::int64_t>(std::ceil(static_cast<double>(now - start) / period));
        if (refreshTime(refresh) < now)
            refresh += 1;
        if (refreshTime(refresh) - start > duration)
            break;
        if (frames > 0) {
            const std::int64_t shownAt = refreshTime(shownRefresh) - start;
            const bool aroundStall = display.stallFor > 0 &&
                                     shownAt >= display.stallAt - kSecond / 10 &&
                                     shownAt <= display.stallAt + display.stallFor + kSecond / 10;
            if (shownRefresh >= 0 && shownAt >= settle && !aroundStall) {
                const std::int64_t on = refresh - shownRefresh;
                f.shortestRefreshes = std::min(f.shortestRefreshes, on);
                f.longestRefreshes = std::max(f.longestRefreshes, on);
                f.shortest = std::min(f.shortest, refreshTime(refresh) - refreshTime(shownRefresh));
                f.longest = std::max(f.longest, refreshTime(refresh) - refreshTime(shownRefresh));
                if (on > ceiling)
                    f.held += 1;
            }
            shownRefresh = refresh;
        }
        now = refreshTime(refresh) + jitter.next(display.jitter);
        pacing.presented(now, now);
    }
    f.mode = pacing.mode();
    f.refreshesPerFrame = pacing.refreshesPerFrame();
    return f;
}

std::string milliseconds(std::int64_t nanoseconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(nanoseconds) / kMillisecond);
    return text;
}

class TenMinutesOn : public testing::TestWithParam<Display> {};

// Locked to a 60 Hz-like display, or to a whole multiple, each frame stays exactly its share of
// refreshes and the game runs at the display's pace; anywhere else every frame is shown once,
// for the whole refreshes nearest to 1/60 s, and the game keeps exactly 60 frames a second.
TEST_P(TenMinutesOn, FramesAreShownOnceAndTheGameKeepsItsSpeed) {
    const Display& d = GetParam();
    const Figures f = play(d);
    const double ratio = d.hz / 60;
    const int perFrame = d.expectedRefreshesPerFrame;

    // The learnt rule.
    EXPECT_EQ(f.mode, perFrame > 0 ? DisplayPacing::Mode::Locked : DisplayPacing::Mode::Clock);
    EXPECT_EQ(f.refreshesPerFrame, perFrame);

    // Speed: no further from 60 frames a second than the display is from 60 Hz (or its
    // multiple). A stall drops the time it lasted, as the clock pacer does.
    const double ownPace = perFrame > 0 ? ratio / perFrame : 1.0;
    const double lost = static_cast<double>(d.stallFor) / kSecond * 60;
    const double expected = kNominalFrames * ownPace;
    EXPECT_LE(std::abs(static_cast<double>(f.frames) - expected), lost + 2)
        << "frames " << f.frames << ", the display's own pace " << expected;
    EXPECT_LE(std::abs(static_cast<double>(f.frames) - kNominalFrames),
              std::abs(expected - kNominalFrames) + lost + 2);

    // On screen: whole multiples hold every frame for exactly their share; other rates for the
    // whole refreshes either side of 1/60 s. Never a frame run and not shown, except in the
    // catch-up after a stall, which is bounded like the clock pacer's.
    if (perFrame > 0) {
        EXPECT_EQ(f.shortestRefreshes, perFrame);
        EXPECT_EQ(f.longestRefreshes, perFrame);
    } else {
        EXPECT_EQ(f.shortestRefreshes, static_cast<std::int64_t>(std::floor(ratio)));
        EXPECT_EQ(f.longestRefreshes, static_cast<std::int64_t>(std::ceil(ratio)));
    }
    EXPECT_EQ(f.held, 0);
    if (d.stallFor == 0) {
        EXPECT_EQ(f.skipped, 0);
        EXPECT_EQ(f.mostAtOnce, 1);
    } else {
        EXPECT_LE(f.mostAtOnce, display_pacing::kMaxFramesBehind + 1);
    }

    std::printf("| %s | %lld | %+.3f%% | %s-%s ms (%lld-%lld refreshes) | %d | %d | %d |\n",
                d.name.c_str(), static_cast<long long>(f.frames),
                (static_cast<double>(f.frames) / kNominalFrames - 1) * 100,
                milliseconds(f.shortest).c_str(), milliseconds(f.longest).c_str(),
                static_cast<long long>(f.shortestRefreshes),
                static_cast<long long>(f.longestRefreshes), f.skipped, f.held, f.mostAtOnce);
}

const Display kDisplays[] = {
    // name                     true Hz  SDL  per frame
    {"Hz59_94", kNtsc, 60, 1},
    {"Hz60", 60.0, 60, 1},
    {"Hz60_05", 60.05, 60, 1},
    // Locked, it would run the game 0.5% fast: the clock keeps 60 frames a second.
    {"Hz60_3", 60.3, 60, 0},
    {"Hz75", 75.0, 75, 0},
    {"Hz90", 90.0, 90, 0},
    {"Hz120", 120.0, 120, 2},
    {"Hz144", 144.0, 144, 0},
    {"Hz165", 165.0, 165, 0},
    {"Hz240", 240.0, 240, 4},
    // SDL knows nothing, or says 60 for another rate: the presents tell.
    {"Hz59_94ReportedUnknown", kNtsc, 0, 1},
    {"Hz75ReportedUnknown", 75.0, 0, 0},
    {"Hz75ReportedAs60", 75.0, 60, 0},
    {"Hz120ReportedUnknown", 120.0, 0, 2},
    {"Hz144ReportedAs60", 144.0, 60, 0},
    // Stalls: a short one is caught up, a long one is dropped without a burst.
    {"Hz60Stall50ms", 60.0, 60, 1, 60 * kSecond, 50 * kMillisecond},
    {"Hz60Stall500ms", 60.0, 60, 1, 60 * kSecond, 500 * kMillisecond},
    {"Hz120Stall500ms", 120.0, 120, 2, 60 * kSecond, 500 * kMillisecond},
    {"Hz144Stall50ms", 144.0, 144, 0, 60 * kSecond, 50 * kMillisecond},
    {"Hz144Stall2s", 144.0, 144, 0, 60 * kSecond, 2 * kSecond},
};

INSTANTIATE_TEST_SUITE_P(DisplayPacing, TenMinutesOn, testing::ValuesIn(kDisplays),
                         [](const testing::TestParamInfo<Display>& row) { return row.param.name; });

// Right after a short stall the game catches up at once, as the clock pacer would; after a long
// one it shows one frame on the next refresh and carries on from there.
TEST(DisplayPacing, AStallIsCaughtUpOnlyWhenShort) {
    struct Case {
        int hz;
        int fewest, most;  // frames run for the refresh after a stall of 3.5 game frames
    };
    // At 60 Hz the present lands on the fifth refresh after the latest: four frames are late.
    for (const Case c : {Case{60, 5, 5}, Case{144, 4, 5}}) {
        SCOPED_TRACE(c.hz);
        DisplayPacing pacing(c.hz, DisplayPacing::Presents::EveryRefresh);
        const std::int64_t period = kSecond / c.hz;
        std::int64_t now = kSecond;
        for (int refresh = 0; refresh < 600; ++refresh) {
            pacing.framesToRun(now);
            pacing.presented(now, now);
            now += period;
        }
        now += 7 * kSecond / 120;  // 3.5 game frames late
        const int caughtUp = pacing.framesToRun(now);
        EXPECT_GE(caughtUp, c.fewest);
        EXPECT_LE(caughtUp, c.most);
        now += period - (now - kSecond) % period;  // the present waits for the refresh
        pacing.presented(now, now);
        now += 10 * kSecond;
        EXPECT_EQ(pacing.framesToRun(now), 1);
        now += period - (now - kSecond) % period;
        pacing.presented(now, now);
        EXPECT_LE(pacing.framesToRun(now + period / 3), 1);
    }
}

// SDL's report is the first guess only: the presents decide between locked and clock.
TEST(DisplayPacing, TheReportedRateIsAGuessUntilPresentsAreMeasured) {
    DisplayPacing pacing(60, DisplayPacing::Presents::EveryRefresh);
    EXPECT_EQ(pacing.mode(), DisplayPacing::Mode::Clock);
    EXPECT_FALSE(pacing.measured());
    const std::int64_t period = kSecond / 120;
    std::int64_t now = kSecond;
    for (int refresh = 0; refresh < 1000; ++refresh) {
        pacing.framesToRun(now);
        pacing.presented(now, now);
        now += period;
    }
    EXPECT_TRUE(pacing.measured());
    EXPECT_EQ(pacing.mode(), DisplayPacing::Mode::Locked);
    EXPECT_EQ(pacing.refreshesPerFrame(), 2);
    EXPECT_NEAR(static_cast<double>(pacing.refreshPeriod()), static_cast<double>(period), 2);
}

// Presents slower than SDL's report: a fast display whose presents cannot keep up returns them
// unevenly, some at a refresh, some at their own cost, and the report stands (learnt from their
// median, 120 Hz became a 101 Hz clock on the bench); a display that is slower than its report
// returns them steadily, and its own rate is learnt.
TEST(DisplayPacing, PresentsTooSlowForTheReportLeaveItStandingUnlessSteady) {
    struct Case {
        const char* what;
        int reportedHz;
        double hz;
        std::int64_t fewestCost;  // a present costs this and up to 6 ms more (0: no cost)
        DisplayPacing::Mode mode;
        double period;  // ms
    };
    for (const Case& c :
         {Case{"120 Hz, presents of 7-13 ms", 120, 120.0, 7 * kMillisecond,
               DisplayPacing::Mode::Locked, 1000.0 / 120},
          Case{"50 Hz reported as 60", 60, 50.0, 0, DisplayPacing::Mode::Clock, 20.0}}) {
        SCOPED_TRACE(c.what);
        DisplayPacing pacing(c.reportedHz, DisplayPacing::Presents::EveryRefresh);
        const double period = kSecond / c.hz;
        Jitter random;
        std::int64_t now = kSecond;
        for (int present = 0; present < 600; ++present) {
            pacing.framesToRun(now);
            const std::int64_t start = now;
            const auto refresh = static_cast<std::int64_t>(
                (std::floor(static_cast<double>(start) / period) + 1) * period);
            const std::int64_t cost =
                c.fewestCost > 0 ? c.fewestCost + random.next(6 * kMillisecond) : 0;
            now = std::max(refresh, start + cost);
            pacing.presented(start, now);
        }
        EXPECT_TRUE(pacing.measured());
        EXPECT_EQ(pacing.mode(), c.mode);
        EXPECT_NEAR(static_cast<double>(pacing.refreshPeriod()) / kMillisecond, c.period,
                    c.period / 100);
    }
}

// The window moved from a 60 Hz display to a 144 Hz one: within a fraction of a second the game
// leaves the lock and follows the clock, instead of running a frame every refresh.
TEST(DisplayPacing, AnotherDisplayIsLearntAgain) {
    DisplayPacing pacing(60, DisplayPacing::Presents::EveryRefresh);
    std::int64_t now = kSecond;
    const auto play = [&](int hz, std::int64_t duration) {
        std::int64_t frames = 0;
        for (const std::int64_t end = now + duration; now < end; now += kSecond / hz) {
            frames += pacing.framesToRun(now);
            pacing.presented(now, now);
        }
        return frames;
    };
    play(60, 10 * kSecond);
    EXPECT_EQ(pacing.refreshesPerFrame(), 1);
    const std::int64_t frames = play(144, 10 * kSecond);
    EXPECT_EQ(pacing.mode(), DisplayPacing::Mode::Clock);
    EXPECT_GE(frames, 600);
    EXPECT_LE(frames, 612) << "frames run while the old rate was still believed";
}

// Presents that return at once (vsync off or broken), read from a clock that often gives the
// same time twice, or a report of no sense: noticed, and the game stays at 60 frames a second
// instead of racing or dividing by zero; the loop can then fall back to the clock pacer.
TEST(DisplayPacing, PresentsThatDoNotWaitAreNoticed) {
    for (const std::int64_t resolution : {std::int64_t{1}, kMillisecond}) {
        for (const int reportedHz : {0, 60, 2'000'000'000}) {
            SCOPED_TRACE(std::to_string(resolution) + " ns clock, " + std::to_string(reportedHz) +
                         " Hz");
            DisplayPacing pacing(reportedHz, DisplayPacing::Presents::EveryRefresh);
            std::int64_t frames = 0;
            for (std::int64_t now = kSecond; now < 11 * kSecond; now += kMillisecond / 10) {
                const std::int64_t read = now - now % resolution;
                frames += pacing.framesToRun(read);
                pacing.presented(read, read);
            }
            EXPECT_FALSE(pacing.presentsWait());
            EXPECT_NEAR(static_cast<double>(frames), 600, 2);
        }
    }
}

// The desktop on a compositor, as measured with bench/display-pacing.sh (weston's headless
// output with a refresh clock). Weston repaints a set time before each refresh (its repaint
// window, 7 ms) on a millisecond timer that fires at least 1 ms after it is set and up to 1 ms
// early; a repaint goes on the first refresh after it and sends the frame callbacks of the
// commits it took. With no new commit at a repaint it goes idle, and a commit then restarts it
// from the latest refresh, on the first repaint time still ahead. SDL's vsync waits for the
// callback of the previous commit, then commits: a present returns at the repaint that took
// the previous picture plus what the present costs, or at its cost alone when that repaint is
// past. The program wakes late by a jitter, runs a game frame in a millisecond, and a present
// costs 1.7 ms and up to a millisecond more, with a longer one now and then as on the busy
// bench machine.
struct Compositor {
    std::string name;
    double hz;
    std::int64_t jitter;     // the program wakes up to this late, uniformly
    std::int64_t slowEvery;  // one present in this many costs up to 5 ms more (0: none)
    // How far below the 60 Hz clock's share the pacing may fall, in points. Between the
    // multiples of 60 Hz the clock's frames fall at every phase of the refresh, and a frame of
    // it that lands a refresh late is as often allowed (2 or 3 refreshes at 144 Hz) as not;
    // the pacing's frames keep one phase, so with jitter and slow presents the clock keeps up
    // to a point more at 144 Hz. Known and measured, not hidden.
    double behindClock = 0;
    // One wake-up in this many is up to 20 ms late (0: none): a busy machine, as on the bench.
    std::int64_t lateEvery = 0;
    // The least share of frames on screen as the rate allows, in percent: 95, 99 near 60 Hz.
    // Lower only where the model shows the machine, not the pacing, costs the frames.
    double fewest = 0;
    // What a present that does not wait costs: this, and up to `presentSpread` more.
    std::int64_t presentCost = 1'700'000;
    std::int64_t presentSpread = kMillisecond;
    // The share bench/display-pacing.sh measured on a quiet machine with this jitter and these
    // present costs, which the model should come within kBenchPoints of (negative: none).
    double bench = -1;
};

constexpr double kBenchPoints = 3;

void PrintTo(const Compositor& c, std::ostream* os) {
    *os << c.name;
}

struct OnScreen {
    std::int64_t frames = 0;  // game frames advanced in the measured time
    std::int64_t seconds = 0;
    int allowed = 0;  // frames on screen for the refreshes the rate allows
    int held = 0;
    int shortened = 0;
    int skipped = 0;
    int presents = 0;
    int doubled = 0;  // presents for which two or more game frames ran
    double share() const {
        const int shown = allowed + held + shortened;
        return shown > 0 ? 100.0 * allowed / shown : 0;
    }
};

// The display pacing as the desktop uses it; the same presenting on every refresh, as the
// desktop did before it presented only new frames on fast displays; the 60 Hz clock.
enum class Pacer { Display, EveryRefresh, Clock };

OnScreen onCompositor(const Compositor& c, Pacer pacer, std::int64_t duration,
                      std::int64_t startOffset = 0) {
    constexpr std::int64_t kMs = kMillisecond;
    const std::int64_t start = 7 * kSecond;
    const double period = kSecond / c.hz;
    const auto refreshTime = [&](std::int64_t k) {
        return start + std::llround(static_cast<double>(k) * period);
    };
    const auto refreshAfter = [&](std::int64_t t) {  // the first refresh after t
        auto k = static_cast<std::int64_t>(std::floor(static_cast<double>(t - start) / period));
        while (refreshTime(k) <= t) ++k;
        return k;
    };
    const std::int64_t window = 7 * kMs;
    Jitter random;
    // Weston.
    std::int64_t repaintAt = -1;  // a repaint is scheduled then; -1: idle
    bool damage = false;
    std::int64_t latestFrame = -1;  // the game frame of the latest commit
    std::int64_t callbackAt = -1;   // the latest commit's frame callback: sent then, -1: not yet
    std::vector<std::int64_t> firstShown;  // refresh each game frame was first shown on
    const auto timer = [&](std::int64_t now, std::int64_t at) {
        const std::int64_t ms = std::max<std::int64_t>(1, (at - now) / kMs);
        return now + ms * kMs + 50'000;
    };
    // Weston's repaints up to `until`.
    const auto runCompositor = [&](std::int64_t until) {
        while (repaintAt >= 0 && repaintAt <= until) {
            if (!damage) {
                repaintAt = -1;
                break;
            }
            damage = false;
            const std::int64_t shown = refreshAfter(repaintAt);
            callbackAt = repaintAt;
            if (latestFrame >= 0 && static_cast<std::size_t>(latestFrame) >= firstShown.size()) {
                firstShown.resize(static_cast<std::size_t>(latestFrame) + 1, -1);
            }
            if (latestFrame >= 0 && firstShown[static_cast<std::size_t>(latestFrame)] < 0)
                firstShown[static_cast<std::size_t>(latestFrame)] = shown;
            // At the refresh the repaint shows on, the next repaint is timed.
            const std::int64_t refresh = refreshTime(shown);
            repaintAt = timer(refresh, refresh + std::llround(period) - window);
        }
    };
    const auto commit = [&](std::int64_t when, std::int64_t frame) {
        runCompositor(when);
        latestFrame = frame;
        damage = true;
        callbackAt = -1;
        if (repaintAt < 0) {
            // Restarted from the latest refresh, on the first repaint time still ahead.
            std::int64_t next = refreshTime(refreshAfter(when) - 1) + std::llround(period) - window;
            while (next < when) next += std::llround(period);
            repaintAt = timer(when, next);
        }
    };

    DisplayPacing pacing(static_cast<int>(std::lround(c.hz)),
                         pacer == Pacer::Display ? DisplayPacing::Presents::AsPaced
                                                 : DisplayPacing::Presents::EveryRefresh);
    FramePacer clock;
    std::int64_t now = start + kMs / 3 + startOffset;
    std::int64_t frame = -1;
    OnScreen f;
    const std::int64_t measureFrom = start + 3 * kSecond;
    const auto wake = [&] {
        std::int64_t late = random.next(c.jitter);
        if (c.lateEvery > 0 && random.next(c.lateEvery) == 0)
            late += random.next(20 * kMs);
        return late;
    };
    const auto cost = [&] {
        std::int64_t t = c.presentCost + random.next(c.presentSpread);
        if (c.slowEvery > 0 && random.next(c.slowEvery) == 0)
            t += static_cast<std::int64_t>(random.next(5 * kMs));
        return t;
    };
    std::int64_t firstMeasured = -1;
    while (now < start + duration) {
        int frames = 1;
        if (pacer != Pacer::Clock) {
            const std::int64_t at = pacing.nextPresent(now);
            if (at > now)
                now = at + wake();
            frames = pacing.framesToRun(now);
        }
        if (frames > 1 && frame >= 0)
            f.doubled += 1;
        for (int i = 0; i < frames; ++i) {
            frame += 1;
            if (now >= measureFrom) {
                if (firstMeasured < 0)
                    firstMeasured = now;
                f.frames += 1;
            }
        }
        now += frames * kMs;
        // The present: SDL waits for the previous commit's callback.
        const std::int64_t presentStart = now;
        runCompositor(now);
        if (frame >= 0 && callbackAt < 0 && latestFrame >= 0) {
            runCompositor(std::numeric_limits<std::int64_t>::max() / 2);
            now = std::max(now, callbackAt + wake());
        }
        now += cost();
        commit(now, frame);
        f.presents += 1;
        if (pacer != Pacer::Clock) {
            pacing.presented(presentStart, now);
        } else {
            // The clock pacer sleeps until its next frame is due.
            const std::int64_t due = clock.advance(now);
            now = std::max(now, due) + wake();
        }
    }
    runCompositor(std::numeric_limits<std::int64_t>::max() / 2);
    f.seconds = (now - firstMeasured) / kSecond;
    // Frames on screen, counted as bench/display-pacing.sh counts them.
    const double perFrame = c.hz / 60;
    const auto lo = std::max<std::int64_t>(1, static_cast<std::int64_t>(perFrame));
    const std::int64_t hi = perFrame > static_cast<double>(lo) + 0.01 ? lo + 1 : lo;
    std::int64_t last = -1;
    for (std::size_t i = 0; i < firstShown.size(); ++i) {
        const std::int64_t shown = firstShown[i];
        if (shown < 0) {
            f.skipped += refreshTime(last) >= measureFrom ? 1 : 0;
            continue;
        }
        if (last >= 0 && refreshTime(last) >= measureFrom) {
            const std::int64_t on = shown - last;
            if (on > hi)
                f.held += 1;
            else if (on < lo)
                f.shortened += 1;
            else
                f.allowed += 1;
        }
        last = shown;
    }
    return f;
}

class OnACompositor : public testing::TestWithParam<Compositor> {};

// Every frame on screen for the refreshes the rate allows, at least as often as with the 60 Hz
// clock, and the game at 60 frames a second.
TEST_P(OnACompositor, FramesStayOnScreenAsTheRateAllows) {
    const Compositor& c = GetParam();
    const std::int64_t duration = 60 * kSecond;
    const OnScreen paced = onCompositor(c, Pacer::Display, duration);
    // The clock's figure depends on where its frames fall against the refreshes: the mean of
    // four starts a quarter of a refresh apart.
    double clockShare = 0;
    OnScreen clock;
    for (int quarter = 0; quarter < 4; ++quarter) {
        clock = onCompositor(c, Pacer::Clock, duration, std::llround(quarter * kSecond / c.hz / 4));
        clockShare += clock.share() / 4;
    }
    const OnScreen before = onCompositor(c, Pacer::EveryRefresh, duration);
    std::printf("| %s | %.1f%% | %d / %d / %d | %d | %.1f%% | %d | %.1f%% | %d / %d / %d | %d |\n",
                c.name.c_str(), paced.share(), paced.held, paced.shortened, paced.skipped,
                paced.presents, clockShare, clock.presents, before.share(), before.held,
                before.shortened, before.skipped, before.presents);
    EXPECT_GE(paced.share(), c.fewest > 0 ? c.fewest : std::abs(c.hz - 60) < 0.5 ? 99.0 : 95.0);
    EXPECT_GE(paced.share() + c.behindClock, clockShare);
    const double expected = 60.0 * static_cast<double>(duration - 3 * kSecond) / kSecond;
    EXPECT_NEAR(static_cast<double>(paced.frames), expected, expected * 0.001 + 2);
    if (c.lateEvery == 0) {
        // Two game frames for one present skip one: only a late wake-up may call for that.
        EXPECT_EQ(paced.doubled, 0);
    }
    if (c.bench >= 0) {
        EXPECT_NEAR(paced.share(), c.bench, kBenchPoints);
    }
}

const Compositor kCompositors[] = {
    // name            Hz     jitter         a slow present in
    {"Hz59_94", kNtsc, kMillisecond, 0},
    {"Hz60", 60.0, kMillisecond, 0},
    {"Hz75", 75.0, kMillisecond, 0},
    {"Hz120", 120.0, kMillisecond, 0},
    {"Hz144", 144.0, kMillisecond, 0},
    {"Hz165", 165.0, kMillisecond, 0},
    {"Hz59_94Jitter3ms", kNtsc, 3 * kMillisecond, 20},
    {"Hz60Jitter3ms", 60.0, 3 * kMillisecond, 20},
    {"Hz75Jitter3ms", 75.0, 3 * kMillisecond, 20},
    {"Hz120Jitter2ms", 120.0, 2 * kMillisecond, 20},
    {"Hz144Jitter2ms", 144.0, 2 * kMillisecond, 20, 1.5},
    {"Hz165Jitter2ms", 165.0, 2 * kMillisecond, 20, 1.5},
    {"Hz120Jitter3ms", 120.0, 3 * kMillisecond, 20},
    {"Hz144Jitter3ms", 144.0, 3 * kMillisecond, 20, 1.5},
    {"Hz165Jitter3ms", 165.0, 3 * kMillisecond, 20, 1.5},
    {"Hz60Busy", 60.0, 3 * kMillisecond, 20, 0, 50},
    {"Hz120Busy", 120.0, 3 * kMillisecond, 20, 0, 50},
    {"Hz144Busy", 144.0, 3 * kMillisecond, 20, 1.5, 50},
    // A wake-up 20 ms late is three refreshes at 165 Hz: a frame's refresh is missed whatever
    // the pacing, and 6 ms of spread leave it less room than the clock's spread phases have.
    {"Hz165Busy", 165.0, 3 * kMillisecond, 20, 2.5, 50, 93},
    // As measured: presents that do not wait cost 1.2-2.6 ms, as the bench's present log
    // showed, one in 20 slow; the program wakes up to 2 ms late. At 59.94-75 Hz the model holds
    // the bench's share on a quiet machine, each frame counted from the refresh that showed its
    // commit (100%, 99.9%, 100%). At 120-165 Hz it does not predict the bench and claims no
    // figure of it: there the bench measured 22-62% at 120 Hz, 93-95% at 144 Hz and 94-95% at
    // 165 Hz (docs/pacing.md, "Measured on this machine"), because its weston handles ~half
    // the refreshes 1-8 ms late while the game's software renderer holds the processors, and
    // a present now and then blocks for a refresh: what shows a commit then depends on weston's
    // state, which this model's punctual weston does not have.
    {"Hz59_94AsMeasured", kNtsc, 2 * kMillisecond, 20, 0, 0, 0, 1'200'000, 1'400'000, 100.0},
    {"Hz60AsMeasured", 60.0, 2 * kMillisecond, 20, 0, 0, 0, 1'200'000, 1'400'000, 99.9},
    {"Hz75AsMeasured", 75.0, 2 * kMillisecond, 20, 0, 0, 0, 1'200'000, 1'400'000, 100.0},
    {"Hz120AsMeasured", 120.0, 2 * kMillisecond, 20, 0, 0, 0, 1'200'000, 1'400'000},
    {"Hz144AsMeasured", 144.0, 2 * kMillisecond, 20, 1.5, 0, 0, 1'200'000, 1'400'000},
    {"Hz165AsMeasured", 165.0, 2 * kMillisecond, 20, 1.5, 0, 0, 1'200'000, 1'400'000},
};

INSTANTIATE_TEST_SUITE_P(DisplayPacing, OnACompositor, testing::ValuesIn(kCompositors),
                         [](const testing::TestParamInfo<Compositor>& row) {
                             return row.param.name;
                         });

// Presents that wait but, after the first second, return anywhere in the refresh (a compositor
// that stops keeping time): at a rate the game locks to, the refresh can no longer be told from
// them, and the pacing says so, for the loop to take the 60 Hz clock; returns a few ms late now
// and then leave it pacing. At 144 Hz new frames go at the clock's times whatever the returns,
// with nothing to fall back from.
TEST(DisplayPacing, PresentsThatKeepNoTimeGiveWayToTheClock) {
    struct Case {
        int hz;
        bool scattered;
        bool paceable;
        bool onTheClock;
    };
    for (const Case& c : {Case{120, false, true, false}, Case{120, true, false, false},
                          Case{144, false, true, true}, Case{144, true, true, true}}) {
        const bool scattered = c.scattered;
        SCOPED_TRACE(testing::Message() << c.hz << " Hz, "
                                        << (scattered ? "returns anywhere in the refresh"
                                                      : "returns up to 2 ms late"));
        const std::int64_t period = kSecond / c.hz;
        DisplayPacing pacing(c.hz, DisplayPacing::Presents::AsPaced);
        Jitter random;
        std::int64_t now = kSecond;
        std::int64_t frames = 0;
        for (int present = 0; present < 3000; ++present) {
            now = std::max(now, pacing.nextPresent(now));
            frames += pacing.framesToRun(now);
            const std::int64_t start = now;
            // A present that waits returns after a refresh; one that does not, at its cost.
            const std::int64_t refresh = (now / period + 1) * period;
            const std::int64_t late = scattered && present > 300
                                          ? random.next(period)
                                          : (random.next(8) == 0 ? random.next(2'000'000) : 0);
            now = refresh + late + 1'500'000;
            pacing.presented(start, now);
        }
        EXPECT_EQ(pacing.paceable(), c.paceable);
        EXPECT_EQ(pacing.presentsOnTheClock(), c.onTheClock);
        EXPECT_TRUE(pacing.presentsNewFramesOnly());
        EXPECT_GT(frames, 0);
    }
}

}  // namespace
}  // namespace arcwing
