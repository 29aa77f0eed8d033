// Pacing game frames to the display's refresh.
#include "desktop/display_pacing.h"

#include <algorithm>

namespace arcwing {
namespace {

using namespace display_pacing;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
    return -floorDiv(-a, b);
}
std::int64_t roundDiv(std::int64_t a, std::int64_t b) {
    return floorDiv(2 * a + b, 2 * b);
}

std::int64_t distance(std::int64_t a, std::int64_t b) {
    return a > b ? a - b : b - a;
}

bool closeTo(std::int64_t value, std::int64_t target, std::int64_t perThousand) {
    return distance(value, target) * 1000 <= target * perThousand;
}

// SDL's report in nanoseconds, 0 when it is unknown or beyond any display.
std::int64_t reportedPeriod(int reportedHz) {
    return reportedHz > 0 && reportedHz <= kFastestRefreshHz ? kSecond / reportedHz : 0;
}

}  // namespace

DisplayPacing::DisplayPacing(int reportedHz)
    : period_(reportedPeriod(reportedHz) > 0 ? reportedPeriod(reportedHz) : kGameFrame),
      reportedPeriod_(reportedPeriod(reportedHz)) {}

int DisplayPacing::framesToRun(std::int64_t now) {
    // The refresh this present will reach: the first one still ahead.
    std::int64_t upcoming = 0;
    std::int64_t upcomingTime = now;
    if (seen_) {
        const std::int64_t steps = std::max<std::int64_t>(1, ceilDiv(now - refreshTime_, period_));
        upcoming = index_ + steps;
        upcomingTime = refreshTime_ + steps * period_;
    }
    const auto restartFrom = [this](std::int64_t refresh, std::int64_t time) {
        started_ = true;
        frameRefresh_ = refresh;
        clockStart_ = time;
        clockFrames_ = 0;
    };
    if (!started_) {
        restartFrom(upcoming, upcomingTime);
        frameRun_ = true;
        return 1;
    }
    std::int64_t frames = due(upcoming, upcomingTime);
    if (frames > kMaxFramesBehind + 1) {
        // Too far behind to catch up: the schedule starts again from the latest frame shown,
        // and if that is long ago too, from this refresh.
        restartFrom(shownRefresh_, shownTime_);
        frames = due(upcoming, upcomingTime);
        if (frames > kMaxFramesBehind + 1) {
            restartFrom(upcoming, upcomingTime);
            frameRun_ = true;
            return 1;
        }
    }
    if (frames > 0) {
        if (mode_ == Mode::Locked) {
            frameRefresh_ += frames * refreshesPerFrame_;
        } else {
            clockFrames_ += frames;
            frameRefresh_ = upcoming;
        }
        frameRun_ = true;
    }
    return static_cast<int>(frames);
}

std::int64_t DisplayPacing::due(std::int64_t upcoming, std::int64_t upcomingTime) const {
    if (mode_ == Mode::Locked)
        return std::max<std::int64_t>(0, (upcoming - frameRefresh_) / refreshesPerFrame_);
    // Frame n of the clock is due at clockStart_ + n/60 s and goes on the refresh nearest to
    // that time.
    const std::int64_t dueFrames =
        floorDiv((upcomingTime + period_ / 2 - clockStart_) * kGameFramesPerSecond, kSecond);
    return std::max<std::int64_t>(0, dueFrames - clockFrames_);
}

void DisplayPacing::presented(std::int64_t when) {
    if (!seen_) {
        // Only now is it known when the first frame went on screen.
        seen_ = true;
        refreshTime_ = when;
        lastPresent_ = when;
        clockStart_ = when;
        shownTime_ = when;
        frameRun_ = false;
        return;
    }
    const std::int64_t steps = std::max<std::int64_t>(1, roundDiv(when - refreshTime_, period_));
    const std::int64_t expected = refreshTime_ + steps * period_;
    index_ += steps;
    // Until the period is measured, a guessed one must not carry the refresh times away.
    refreshTime_ = measured_ ? expected + (when - expected) / kPhaseGain : when;
    if (frameRun_) {
        shownRefresh_ = index_;
        shownTime_ = refreshTime_;
        frameRun_ = false;
    }
    if (steps > kAnchorGap) {
        anchorIndex_ = index_;
        anchorTime_ = when;
    }
    learn(when);
    lastPresent_ = when;
    choose();
}

void DisplayPacing::learn(std::int64_t when) {
    intervals_[static_cast<std::size_t>(intervalCount_ % kIntervalWindow)] = when - lastPresent_;
    intervalCount_ += 1;
    const int count = std::min(intervalCount_, kIntervalWindow);
    std::array<std::int64_t, kIntervalWindow> sorted = intervals_;
    auto middle = sorted.begin() + count / 2;
    std::nth_element(sorted.begin(), middle, sorted.begin() + count);
    // Never shorter than the fastest display, so a present that does not wait cannot make the
    // period zero.
    median_ = *middle;
    const std::int64_t median = std::max(median_, kShortestPeriod);
    if (intervalCount_ < kIntervalWindow) {
        // A first guess from the few presents so far, to count refreshes by; the clock keeps
        // picking them until the window is full.
        if (count >= kFirstGuessIntervals)
            period_ = median;
        return;
    }

    // SDL's whole hertz stand while the median agrees with them.
    const std::int64_t guess =
        reportedPeriod_ > 0 && closeTo(median, reportedPeriod_, kReportAgreementPerThousand)
            ? reportedPeriod_
            : median;
    const auto measureFromHere = [&] {
        anchorIndex_ = index_;
        anchorTime_ = when;
        refined_ = false;
        period_ = guess;
    };
    if (!measured_) {
        measured_ = true;
        measureFromHere();
        return;
    }
    if (!closeTo(period_, median, kCountAgreementPerThousand)) {
        measureFromHere();  // another display (the window moved) or presents counted wrongly
        return;
    }
    const std::int64_t span = index_ - anchorIndex_;
    if (span < kRefineSpan) {
        if (!refined_)
            period_ = guess;
        return;
    }
    const std::int64_t refined = std::max(roundDiv(when - anchorTime_, span), kShortestPeriod);
    if (!closeTo(refined, median, kCountAgreementPerThousand)) {
        measureFromHere();  // presents were counted on the wrong refreshes
        return;
    }
    period_ = refined;
    refined_ = true;
}

void DisplayPacing::choose() {
    Mode mode = Mode::Clock;
    std::int64_t perFrame = 1;
    if (measured_) {
        perFrame = roundDiv(kSecond, kGameFramesPerSecond * period_);
        if (perFrame >= 1 && perFrame <= kMaxRefreshesPerFrame &&
            closeTo(kGameFramesPerSecond * perFrame * period_, kSecond,
                    kLockTolerancePerThousand)) {
            mode = Mode::Locked;
        }
    }
    if (mode == Mode::Clock && mode_ == Mode::Locked) {
        // The clock takes over from the latest frame's refresh, so no frame is lost or doubled.
        clockStart_ = refreshTime_ + (frameRefresh_ - index_) * period_;
        clockFrames_ = 0;
    }
    mode_ = mode;
    refreshesPerFrame_ = static_cast<int>(perFrame);
}

}  // namespace arcwing
