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
// one refresh's work last `stallFor` (a dragged window, a busy machine).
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

    DisplayPacing pacing(display.reportedHz);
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
        pacing.presented(now);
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
        DisplayPacing pacing(c.hz);
        const std::int64_t period = kSecond / c.hz;
        std::int64_t now = kSecond;
        for (int refresh = 0; refresh < 600; ++refresh) {
            pacing.framesToRun(now);
            pacing.presented(now);
            now += period;
        }
        now += 7 * kSecond / 120;  // 3.5 game frames late
        const int caughtUp = pacing.framesToRun(now);
        EXPECT_GE(caughtUp, c.fewest);
        EXPECT_LE(caughtUp, c.most);
        now += period - (now - kSecond) % period;  // the present waits for the refresh
        pacing.presented(now);
        now += 10 * kSecond;
        EXPECT_EQ(pacing.framesToRun(now), 1);
        now += period - (now - kSecond) % period;
        pacing.presented(now);
        EXPECT_LE(pacing.framesToRun(now + period / 3), 1);
    }
}

// SDL's report is the first guess only: the presents decide between locked and clock.
TEST(DisplayPacing, TheReportedRateIsAGuessUntilPresentsAreMeasured) {
    DisplayPacing pacing(60);
    EXPECT_EQ(pacing.mode(), DisplayPacing::Mode::Clock);
    EXPECT_FALSE(pacing.measured());
    const std::int64_t period = kSecond / 120;
    std::int64_t now = kSecond;
    for (int refresh = 0; refresh < 1000; ++refresh) {
        pacing.framesToRun(now);
        pacing.presented(now);
        now += period;
    }
    EXPECT_TRUE(pacing.measured());
    EXPECT_EQ(pacing.mode(), DisplayPacing::Mode::Locked);
    EXPECT_EQ(pacing.refreshesPerFrame(), 2);
    EXPECT_NEAR(static_cast<double>(pacing.refreshPeriod()), static_cast<double>(period), 2);
}

// The window moved from a 60 Hz display to a 144 Hz one: within a fraction of a second the game
// leaves the lock and follows the clock, instead of running a frame every refresh.
TEST(DisplayPacing, AnotherDisplayIsLearntAgain) {
    DisplayPacing pacing(60);
    std::int64_t now = kSecond;
    const auto play = [&](int hz, std::int64_t duration) {
        std::int64_t frames = 0;
        for (const std::int64_t end = now + duration; now < end; now += kSecond / hz) {
            frames += pacing.framesToRun(now);
            pacing.presented(now);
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
            DisplayPacing pacing(reportedHz);
            std::int64_t frames = 0;
            for (std::int64_t now = kSecond; now < 11 * kSecond; now += kMillisecond / 10) {
                const std::int64_t read = now - now % resolution;
                frames += pacing.framesToRun(read);
                pacing.presented(read);
            }
            EXPECT_FALSE(pacing.presentsWait());
            EXPECT_NEAR(static_cast<double>(frames), 600, 2);
        }
    }
}

}  // namespace
}  // namespace arcwing
