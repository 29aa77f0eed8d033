// Which display refresh shows each game frame, when the picture is presented with vsync. The
// game runs 60 frames a second; a display near 60 Hz (or a whole multiple of it) carries the
// game locked to its own refresh, any other display gets each frame on the refresh a 60 Hz clock
// picks, so every frame is shown once and whole. On a display faster than 100 Hz the desktop
// presents only new frames: locked, each at a time of the pacing's choosing, well before the
// last moment that puts it on its refresh; on the clock, each at the clock's own time. Pure
// arithmetic on present timestamps: the main loop supplies the clock and the sleeping.
#pragma once

#include <array>
#include <cstdint>

#include "desktop/frame_pacer.h"

namespace arcwing {

namespace display_pacing {

constexpr std::int64_t kSecond = FramePacer::kSecond;  // nanoseconds
constexpr std::int64_t kGameFramesPerSecond = FramePacer::kFramesPerSecond;
constexpr std::int64_t kGameFrame = kSecond / kGameFramesPerSecond;  // 16.67 ms, for estimates

// A display within a tenth of a percent of 60 Hz, or of a whole multiple of it, runs the game
// at its own pace: 59.94, 60 and 60.05 Hz one game frame per refresh, 120 Hz one per two. The
// game then runs at most 0.1% off its own speed (59.94 Hz is 0.0999% slow), which is the
// display's own difference; the tolerance has a fiftieth of a percent more for the period's
// measuring. Further off, the 60 Hz clock keeps the game's speed.
constexpr std::int64_t kLockTolerancePerTenThousand = 12;
constexpr int kMaxRefreshesPerFrame = 4;  // 240 Hz; beyond that the clock picks the refreshes

// Learning the refresh. SDL reports whole hertz (59.94 Hz comes out as 60) or nothing, so the
// report is only the first guess: until the median of kIntervalWindow present intervals is in,
// frames follow the 60 Hz clock, which never changes the game's speed. The median ignores the
// odd long interval. Once kRefineSpan refreshes have been counted since an anchor present,
// the period is the time between them over their count, which averages a millisecond of
// jitter down to a few microseconds (enough to tell 120 Hz from 120.7 Hz).
constexpr int kIntervalWindow = 31;
constexpr int kFirstGuessIntervals = 5;
constexpr int kRefineSpan = 240;
// The median confirms SDL's report. Generous: presents that return a few ms late at random, or
// miss a refresh now and then, move the median of a fast display's intervals by several percent,
// while a wrong report (60 for a 75 or 144 Hz display) is a fifth off or more.
constexpr std::int64_t kReportAgreementPerThousand = 100;
// Or, slower than the report of a display faster than 100 Hz, they spread over more than a tenth
// of their median between their quartiles.
constexpr std::int64_t kSteadyIntervalsPerThousand = 100;
constexpr std::int64_t kCountAgreementPerThousand = 250;  // else the count went wrong: start over
// SDL's whole hertz are at most 0.5 Hz off (59.94 Hz reported as 60 is 0.1%, 60.5 Hz 0.8%): a
// measured period more than 1% from a report the presents agree with was counted wrongly.
constexpr std::int64_t kRefinedAgreementPerThousand = 10;
constexpr int kAnchorGap = 8;  // refreshes without a present (a stall) restart the measuring

// Presents that come faster than this do not wait for a refresh: vsync is off or broken, and
// the loop should pace itself by the clock (FramePacer) instead.
constexpr std::int64_t kFastestRefreshHz = 500;
constexpr std::int64_t kShortestPeriod = kSecond / kFastestRefreshHz;

// The time of the latest refresh is smoothed: a present's timestamp moves it by 1/kPhaseGain of
// its difference from the expected time, so jitter does not move the clock's choice of refresh.
constexpr std::int64_t kPhaseGain = 8;

// After a stall the game catches up by at most this many frames, at once, like the clock pacer;
// further behind, it starts afresh from the next refresh and the lost time is dropped.
constexpr int kMaxFramesBehind = FramePacer::kMaxFramesBehind;

// Presenting only new frames. On a display faster than this a present costs too much of a
// refresh to make one on every refresh: the loop presents each new frame at a time the pacing
// picks, 1/kAimBeforeLast of a refresh before the last moment that still puts it on its
// refresh. The last moment is learnt from presents that wait: right after a new frame, every
// kSampleEvery frames (every frame for the first kPhaseSamples), the picture is presented once
// more at once, and that present returns when the compositor has taken the new frame. The
// refresh clock's phase is the lower quartile of the latest kPhaseSamples such returns, so the
// returns the program woke late for do not move it. The estimate of the last moment errs early
// by the game's frame (counted in the present's cost), and lateness is what jitter brings, so
// the aim is less than half a refresh before it: in the model (tests/desktop), a third keeps
// 97-98% of frames on screen as the rate allows at 120-165 Hz with 3 ms of jitter, a half 89%.
constexpr std::int64_t kPresentNewFramesBelow = kSecond / 100;  // refresh period
constexpr std::int64_t kAimBeforeLast = 3;
// Between refresh rates that are whole multiples of 60 Hz a frame stays on screen for one of two
// counts of refreshes (2 or 3 at 144 Hz), so a frame may often land a refresh late, or early,
// with no harm: it is then aimed to that side, 1/kAimLateSide of a refresh before the last
// moment or 1/kAimEarlySide.
constexpr std::int64_t kAimLateSide = 6;
constexpr std::int64_t kAimEarlySide = 2;
constexpr int kPhaseSamples = 15;
constexpr int kSampleEvery = 4;
// Where a fast display's refresh is no whole fraction of the game's frame (144 and 165 Hz), a
// frame may stay on screen for either of two counts of refreshes, and the 60 Hz clock's frames,
// presented at the clock's own times, fall at every phase of the refresh: one the compositor
// takes a refresh late or early is as often allowed as not. Timing those presents to the
// refresh gains nothing there, and the extra presents that time the refresh cost refreshes not
// repainted when a present is dear, so each new frame is presented when the clock makes it due
// and no others. Near a rate the game locks to (119-121 Hz; locked or not yet), the presents
// stay timed to the refresh, samples and all: the lock may yet be learnt, and a frame that must
// stay exactly 2 refreshes has no harmless side to land on.
constexpr std::int64_t kNearLockPerThousand = 20;
// What a present costs, from the time the loop asked to wake up to the present's return, the
// game's frames included, when the present does not wait: the median and the lower quartile of
// the latest kPresentCosts; a guess until they are in.
constexpr int kPresentCosts = 15;
constexpr std::int64_t kFirstPresentCost = 2 * kSecond / 1000;
// The returns scatter over more than a third of a refresh (between their quartiles; returns
// anywhere in the refresh give a half): the refresh cannot be told from them, and the 60 Hz
// clock does better.
constexpr std::int64_t kScatterLimitPerRefresh = 3;   // a third
constexpr int kScatteredSamples = 2 * kPhaseSamples;  // in a row, the judgement is made

}  // namespace display_pacing

class DisplayPacing {
  public:
    enum class Mode {
        Clock,   // a 60 Hz clock picks the refresh that shows each frame
        Locked,  // one game frame every refreshesPerFrame() refreshes
    };

    // How the program presents: on every refresh (the page: the browser shows what each
    // requestAnimationFrame drew), or as the pacing says (the desktop: only new frames, at the
    // times nextPresent gives, on a display faster than 100 Hz).
    enum class Presents { EveryRefresh, AsPaced };

    // reportedHz: the display's refresh as SDL reports it (SDL_DisplayMode::refresh_rate),
    // 0 when unknown.
    DisplayPacing(int reportedHz, Presents presents);

    // When to begin the next present (monotonic nanoseconds): the loop sleeps until then, then
    // asks framesToRun. `now` or earlier: at once, the present waits for the refresh itself.
    std::int64_t nextPresent(std::int64_t now);

    // Called once per present before drawing it, with the monotonic time now (nanoseconds):
    // how many game frames to run before presenting; the picture of the last one is presented.
    // 0 means present the picture already shown again. 1 normally; more only to catch up after
    // a missed refresh or on a display slower than 60 Hz, never more than kMaxFramesBehind + 1.
    int framesToRun(std::int64_t now);

    // Called right after each vsynced present returns: when it began and when it returned. The
    // page gives requestAnimationFrame's time for both.
    void presented(std::int64_t start, std::int64_t end);

    Mode mode() const { return mode_; }
    int refreshesPerFrame() const { return mode_ == Mode::Locked ? refreshesPerFrame_ : 0; }
    std::int64_t refreshPeriod() const { return period_; }  // nanoseconds, as learnt so far
    bool measured() const { return measured_; }             // learnt from presents, not SDL
    // False once the presents are measured to return faster than any display refreshes.
    bool presentsWait() const { return !measured_ || median_ >= display_pacing::kShortestPeriod; }
    // True while only new frames are presented, at times of the pacing's choosing.
    bool presentsNewFramesOnly() const { return newFramesOnly_; }
    // True while those times are the 60 Hz clock's, without presents that time the refresh.
    bool presentsOnTheClock() const { return clockTimed_; }
    // False once the refresh cannot be told from the presents (they scatter over too much of a
    // refresh): the loop should pace by the 60 Hz clock (FramePacer) instead.
    bool paceable() const { return paceable_; }

  private:
    std::int64_t due(std::int64_t upcoming, std::int64_t upcomingTime) const;
    std::int64_t nextFrameRefresh(int ahead = 1) const;
    std::int64_t aimBeforeLast(std::int64_t next) const;
    std::int64_t refreshAt(std::int64_t index) const {
        return refreshTime_ + (index - index_) * period_;
    }
    void learn(std::int64_t when);
    void choose();
    bool nearLockableRate() const;
    bool reportAgreesWith(std::int64_t median, int count) const;
    int clockFramesDue(std::int64_t now);
    void presentedEveryRefresh(std::int64_t when);
    void presentedNewFrame(std::int64_t start, std::int64_t end);
    void sample(std::int64_t when);

    // The display's refresh, counted and timed.
    std::int64_t period_;          // nanoseconds
    std::int64_t reportedPeriod_;  // from SDL's report, 0 when unknown
    std::int64_t median_ = 0;      // of the latest intervals between presents
    bool refined_ = false;         // period_ measured over kRefineSpan refreshes
    bool reportAgrees_ = false;    // the presents confirm SDL's report
    bool measured_ = false;
    bool seen_ = false;             // any present yet
    std::int64_t index_ = 0;        // refresh of the latest present
    std::int64_t refreshTime_ = 0;  // its smoothed time
    std::int64_t lastPresent_ = 0;  // raw timestamp of the latest present
    std::array<std::int64_t, display_pacing::kIntervalWindow> intervals_{};
    int intervalCount_ = 0;
    std::int64_t anchorIndex_ = 0;
    std::int64_t anchorTime_ = 0;

    // The game's frames on it.
    Mode mode_ = Mode::Clock;
    int refreshesPerFrame_ = 1;
    bool started_ = false;             // a game frame has been shown
    std::int64_t frameRefresh_ = 0;    // refresh the latest game frame was scheduled on
    std::int64_t clockStart_ = 0;      // the 60 Hz clock: time of its frame 0 ...
    std::int64_t clockFrames_ = 0;     // ... and frames run since
    bool frameRun_ = false;            // a new frame goes with the coming present
    std::int64_t lastRun_ = 1;         // frames the latest framesToRun gave
    std::int64_t shownRefresh_ = 0;    // the latest present with a new frame: its refresh ...
    std::int64_t shownTime_ = 0;       // ... and time
    std::int64_t presentRefresh_ = 0;  // the refresh the coming present's new frame is for

    // Presenting only new frames.
    Presents presents_;
    bool newFramesOnly_ = false;
    bool clockTimed_ = false;  // new frames at the 60 Hz clock's times
    bool paceable_ = true;
    bool chained_ = true;        // the coming present follows the latest at once: it waits
    bool sampleWanted_ = false;  // present once more at once, to time the refresh by
    int framesSinceSample_ = 0;
    std::array<std::int64_t, display_pacing::kPhaseSamples> sampleTimes_{};
    std::array<std::int64_t, display_pacing::kPhaseSamples> sampleIndices_{};
    int sampleCount_ = 0;
    int scattered_ = 0;  // samples in a row with too much scatter
    std::array<std::int64_t, display_pacing::kPresentCosts> costs_{};
    int costCount_ = 0;
    std::int64_t cost_ = display_pacing::kFirstPresentCost;
    std::int64_t leastCost_ = display_pacing::kFirstPresentCost;  // the lower quartile
    std::int64_t wakeAt_ = 0;                                     // the latest nextPresent's time
};

}  // namespace arcwing
