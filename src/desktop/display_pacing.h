// Which display refresh shows each game frame, when the picture is presented with vsync. The
// game runs 60 frames a second; a display near 60 Hz (or a whole multiple of it) carries the
// game locked to its own refresh, any other display gets each frame on the refresh a 60 Hz clock
// picks, so every frame is shown once and whole. Pure arithmetic on present timestamps: the
// main loop supplies the clock.
#pragma once

#include <array>
#include <cstdint>

#include "desktop/frame_pacer.h"

namespace arcwing {

namespace display_pacing {

constexpr std::int64_t kSecond = FramePacer::kSecond;  // nanoseconds
constexpr std::int64_t kGameFramesPerSecond = FramePacer::kFramesPerSecond;
constexpr std::int64_t kGameFrame = kSecond / kGameFramesPerSecond;  // 16.67 ms, for estimates

// A display within half a percent of 60 Hz, or of a whole multiple of it, runs the game at its
// own pace: 59.94, 60 and 60.05 Hz one game frame per refresh, 120 Hz one per two. The game
// then runs at most half a percent off its own speed, which is the display's own difference.
constexpr std::int64_t kLockTolerancePerThousand = 5;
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
constexpr std::int64_t kReportAgreementPerThousand = 30;  // the median confirms SDL's report
constexpr std::int64_t kCountAgreementPerThousand = 250;  // else the count went wrong: start over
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

}  // namespace display_pacing

class DisplayPacing {
  public:
    enum class Mode {
        Clock,   // a 60 Hz clock picks the refresh that shows each frame
        Locked,  // one game frame every refreshesPerFrame() refreshes
    };

    // reportedHz: the display's refresh as SDL reports it (SDL_DisplayMode::refresh_rate),
    // 0 when unknown.
    explicit DisplayPacing(int reportedHz);

    // Called once per refresh before drawing it, with the monotonic time now (nanoseconds):
    // how many game frames to run before presenting; the picture of the last one is presented.
    // 0 means present the picture already shown again. 1 normally; more only to catch up after
    // a missed refresh or on a display slower than 60 Hz, never more than kMaxFramesBehind + 1.
    int framesToRun(std::int64_t now);

    // Called right after each vsynced present returns, with the monotonic time then.
    void presented(std::int64_t when);

    Mode mode() const { return mode_; }
    int refreshesPerFrame() const { return mode_ == Mode::Locked ? refreshesPerFrame_ : 0; }
    std::int64_t refreshPeriod() const { return period_; }  // nanoseconds, as learnt so far
    bool measured() const { return measured_; }             // learnt from presents, not SDL
    // False once the presents are measured to return faster than any display refreshes.
    bool presentsWait() const { return !measured_ || median_ >= display_pacing::kShortestPeriod; }

  private:
    std::int64_t due(std::int64_t upcoming, std::int64_t upcomingTime) const;
    void learn(std::int64_t when);
    void choose();

    // The display's refresh, counted and timed.
    std::int64_t period_;          // nanoseconds
    std::int64_t reportedPeriod_;  // from SDL's report, 0 when unknown
    std::int64_t median_ = 0;      // of the latest intervals between presents
    bool refined_ = false;         // period_ measured over kRefineSpan refreshes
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
    bool started_ = false;           // a game frame has been shown
    std::int64_t frameRefresh_ = 0;  // refresh the latest game frame was scheduled on
    std::int64_t clockStart_ = 0;    // the 60 Hz clock: time of its frame 0 ...
    std::int64_t clockFrames_ = 0;   // ... and frames run since
    bool frameRun_ = false;          // a new frame goes with the coming present
    std::int64_t shownRefresh_ = 0;  // the latest present with a new frame: its refresh ...
    std::int64_t shownTime_ = 0;     // ... and time
};

}  // namespace arcwing
