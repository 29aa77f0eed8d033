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

// The value a `quarters` quarter of the way up the first `count` values (reordered): 2, the
// median; 1, the lower quartile.
template <std::size_t N>
std::int64_t quartile(std::array<std::int64_t, N>& values, int count, int quarters = 2) {
    const auto middle = values.begin() + count * quarters / 4;
    std::nth_element(values.begin(), middle, values.begin() + count);
    return *middle;
}
template <std::size_t N>
std::int64_t median(std::array<std::int64_t, N>& values, int count) {
    return quartile(values, count);
}

}  // namespace

DisplayPacing::DisplayPacing(int reportedHz, Presents presents)
    : period_(reportedPeriod(reportedHz) > 0 ? reportedPeriod(reportedHz) : kGameFrame),
      reportedPeriod_(reportedPeriod(reportedHz)),
      presents_(presents) {}

std::int64_t DisplayPacing::nextPresent(std::int64_t now) {
    if (clockTimed_) {
        // When the clock's next frame is due.
        chained_ = false;
        wakeAt_ = clockStart_ + ceilDiv((clockFrames_ + 1) * kSecond, kGameFramesPerSecond);
        return wakeAt_;
    }
    chained_ = true;
    if (!newFramesOnly_ || sampleWanted_)
        return now;
    chained_ = false;
    // A third of a refresh before the last moment for the next frame's refresh. A present that
    // waited returns, at the sample clock's refresh k (the lower quartile of such returns),
    // about leastCost_ after the compositor took the picture for k, and a picture is committed
    // about cost_ after the time asked for.
    const std::int64_t next = nextFrameRefresh(1);
    wakeAt_ = refreshAt(next) - aimBeforeLast(next) - leastCost_ - cost_;
    return wakeAt_;
}

std::int64_t DisplayPacing::nextFrameRefresh(int ahead) const {
    if (mode_ == Mode::Locked)
        return frameRefresh_ + ahead * refreshesPerFrame_;
    // The first refresh on which due() gives the clock's next frame.
    const std::int64_t from =
        clockStart_ - period_ / 2 + ceilDiv((clockFrames_ + ahead) * kSecond, kGameFramesPerSecond);
    return std::max(presentRefresh_ + ahead, index_ + ceilDiv(from - refreshTime_, period_));
}

std::int64_t DisplayPacing::aimBeforeLast(std::int64_t next) const {
    // Where a frame may go a refresh late, or early, and still leave it and the frame before
    // on screen for refreshes the rate allows (a 144 Hz display shows frames for 2 or 3), it
    // is aimed to that side.
    if (mode_ == Mode::Locked)
        return period_ / kAimBeforeLast;
    const std::int64_t fewest = kSecond / (kGameFramesPerSecond * period_);
    const std::int64_t most = fewest + 1;
    const std::int64_t before = next - shownRefresh_;
    const std::int64_t after = nextFrameRefresh(2) - next;
    const auto allowed = [&](std::int64_t on) { return on >= fewest && on <= most; };
    if (allowed(before + 1) && allowed(after - 1))
        return period_ / kAimLateSide;
    if (allowed(before - 1) && allowed(after + 1))
        return period_ / kAimEarlySide;
    return period_ / kAimBeforeLast;
}

int DisplayPacing::framesToRun(std::int64_t now) {
    if (clockTimed_)
        return clockFramesDue(now);
    // The refresh this present will reach: the first one still ahead.
    std::int64_t upcoming = 0;
    std::int64_t upcomingTime = now;
    if (newFramesOnly_) {
        // The refresh a present begun now reaches: the one nextPresent would wake for now.
        upcoming = index_ + ceilDiv(now + cost_ + leastCost_ - refreshTime_, period_);
        upcomingTime = refreshAt(upcoming);
    } else if (seen_) {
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
        presentRefresh_ = upcoming;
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
            presentRefresh_ = upcoming;
            return 1;
        }
    }
    const bool learning = !measured_ && period_ * 20 <= kGameFrame * 21;
    if (frames > 1 && mode_ == Mode::Clock && !newFramesOnly_ && seen_ &&
        (lastRun_ == 0 || learning) && upcoming - index_ == 1) {
        // Two frames for one refresh, just after one that got none, or while a refresh about
        // as long as a game frame is still being learnt: the clock's due times fall about the
        // middle of a refresh (its start was timed by the first present, which did not wait,
        // and the refresh times are still rough), and a few ms moved one across. Two frames
        // for one refresh would skip one, so the clock is put back to have its next frame due
        // on this refresh, which leaves jitter half a refresh either way; it loses nothing, as
        // the frame runs now. (After a stall the refreshes went by, and the frames due are
        // caught up as ever.)
        clockStart_ = upcomingTime - ceilDiv((clockFrames_ + 1) * kSecond, kGameFramesPerSecond);
        frames = 1;
    }
    lastRun_ = frames;
    if (frames > 0) {
        if (mode_ == Mode::Locked) {
            frameRefresh_ += frames * refreshesPerFrame_;
        } else {
            clockFrames_ += frames;
            frameRefresh_ = upcoming;
        }
        frameRun_ = true;
        presentRefresh_ = upcoming;
    }
    return static_cast<int>(frames);
}

int DisplayPacing::clockFramesDue(std::int64_t now) {
    // Frame n of the clock is due at clockStart_ + n/60 s, and runs when it is due.
    std::int64_t frames =
        floorDiv((now - clockStart_) * kGameFramesPerSecond, kSecond) - clockFrames_;
    if (frames <= 0)
        return 0;
    if (frames > kMaxFramesBehind + 1) {
        // Too far behind to catch up: the clock starts again with this frame, and the lost
        // time is dropped.
        clockStart_ = now;
        clockFrames_ = 0;
        frames = 1;
    } else {
        clockFrames_ += frames;
    }
    frameRun_ = true;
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

void DisplayPacing::presented(std::int64_t start, std::int64_t end) {
    if (clockTimed_) {
        // Nothing to learn: the clock keeps the time, and the present returns at its cost.
        frameRun_ = false;
        return;
    }
    if (newFramesOnly_) {
        presentedNewFrame(start, end);
        return;
    }
    presentedEveryRefresh(end);
    if (presents_ == Presents::AsPaced && measured_ && period_ < kPresentNewFramesBelow &&
        started_) {
        // From now on only new frames are presented; the sample clock starts from the refresh
        // clock as counted so far, and the first sample sets its phase.
        newFramesOnly_ = true;
        clockTimed_ = mode_ == Mode::Clock && !nearLockableRate();
        sampleCount_ = 0;
        sampleWanted_ = false;
        framesSinceSample_ = 0;
    }
}

void DisplayPacing::presentedNewFrame(std::int64_t start, std::int64_t end) {
    if (chained_) {
        sample(end);
    } else {
        // From the time asked for to the return: waking up, the game's frames and the present.
        costs_[static_cast<std::size_t>(costCount_ % kPresentCosts)] =
            end - std::min(start, wakeAt_);
        costCount_ += 1;
        std::array<std::int64_t, kPresentCosts> sorted = costs_;
        const int count = std::min(costCount_, kPresentCosts);
        cost_ = std::clamp<std::int64_t>(median(sorted, count), 0, period_);
        leastCost_ = std::clamp<std::int64_t>(quartile(sorted, count, 1), 0, cost_);
    }
    if (!frameRun_) {
        sampleWanted_ = false;
        return;
    }
    frameRun_ = false;
    shownRefresh_ = presentRefresh_;
    shownTime_ = refreshAt(presentRefresh_);
    framesSinceSample_ += 1;
    // A sample needs the refresh after this frame's free: its present lands there.
    sampleWanted_ = (sampleCount_ < kPhaseSamples || framesSinceSample_ >= kSampleEvery) &&
                    nextFrameRefresh() >= presentRefresh_ + 2;
    if (sampleWanted_)
        framesSinceSample_ = 0;
}

void DisplayPacing::sample(std::int64_t when) {
    // Returns come on or after their refresh, late by the program's waking: one up to three
    // quarters of a refresh late is counted on its refresh, not the next.
    const std::int64_t index = index_ + floorDiv(when - refreshTime_ + period_ / 4, period_);
    // The clock is kept at the latest sample's refresh.
    refreshTime_ = sampleCount_ == 0 ? when : refreshAt(index);
    index_ = index;
    const auto slot = static_cast<std::size_t>(sampleCount_ % kPhaseSamples);
    sampleTimes_[slot] = when;
    sampleIndices_[slot] = index;
    sampleCount_ += 1;
    const int count = std::min(sampleCount_, kPhaseSamples);
    std::array<std::int64_t, kPhaseSamples> residuals{};
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        residuals[k] = sampleTimes_[k] - refreshAt(sampleIndices_[k]);
    }
    const std::int64_t shift = quartile(residuals, count, 1);
    refreshTime_ += shift;
    if (count < kPhaseSamples)
        return;
    // The period, from the clock's refreshes kRefineSpan or more apart: what the presents
    // counted before might be off where they jittered by half a refresh.
    if (sampleCount_ == kPhaseSamples) {
        anchorIndex_ = index_;
        anchorTime_ = refreshTime_;
    } else if (index_ - anchorIndex_ >= kRefineSpan) {
        const std::int64_t refined = roundDiv(refreshTime_ - anchorTime_, index_ - anchorIndex_);
        if (closeTo(refined, period_, kRefinedAgreementPerThousand / 2) &&
            (!reportAgrees_ || closeTo(refined, reportedPeriod_, kRefinedAgreementPerThousand))) {
            period_ = std::max(refined, kShortestPeriod);
            choose();
        }
    }
    const std::int64_t spread = quartile(residuals, count, 3) - shift;
    scattered_ = spread * kScatterLimitPerRefresh > period_ ? scattered_ + 1 : 0;
    if (scattered_ >= kScatteredSamples)
        paceable_ = false;
}

void DisplayPacing::presentedEveryRefresh(std::int64_t when) {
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
    // Presents return late at random (the program woken late), hardly ever early: a return up
    // to three quarters of a refresh late is counted on its refresh, not the next.
    const std::int64_t steps =
        std::max<std::int64_t>(1, floorDiv(when - refreshTime_ + period_ / 4, period_));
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

    // SDL's whole hertz stand while the presents agree with them.
    const std::int64_t guess = reportAgreesWith(median, count) ? reportedPeriod_ : median;
    reportAgrees_ = guess == reportedPeriod_;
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
    if (guess == reportedPeriod_ && !closeTo(refined, guess, kRefinedAgreementPerThousand)) {
        // Further from SDL's report than its whole hertz can be: presents jittering by more than
        // half a refresh were counted on the wrong refreshes. The report stands.
        period_ = guess;
        return;
    }
    period_ = refined;
    refined_ = true;
}

bool DisplayPacing::reportAgreesWith(std::int64_t median, int count) const {
    if (reportedPeriod_ == 0)
        return false;
    if (closeTo(median, reportedPeriod_, kReportAgreementPerThousand))
        return true;
    // Presents slower than the report of a display faster than 100 Hz disown it only when they
    // keep a steady pace of their own: presents that cannot keep up with a fast display return
    // unevenly, at their own cost or at a refresh, and the report stands. Slower displays keep
    // the median (a 50 Hz display reported as 60, or the page's guess of 60 on one).
    if (median < reportedPeriod_ || reportedPeriod_ >= kPresentNewFramesBelow)
        return false;
    std::array<std::int64_t, kIntervalWindow> sorted = intervals_;
    const std::int64_t lower = quartile(sorted, count, 1);
    const std::int64_t upper = quartile(sorted, count, 3);
    return (upper - lower) * 1000 > median * kSteadyIntervalsPerThousand;
}

bool DisplayPacing::nearLockableRate() const {
    const std::int64_t perFrame = roundDiv(kSecond, kGameFramesPerSecond * period_);
    return perFrame >= 1 && perFrame <= kMaxRefreshesPerFrame &&
           distance(kGameFramesPerSecond * perFrame * period_, kSecond) * 1000 <=
               kSecond * kNearLockPerThousand;
}

void DisplayPacing::choose() {
    Mode mode = Mode::Clock;
    std::int64_t perFrame = 1;
    if (measured_) {
        perFrame = roundDiv(kSecond, kGameFramesPerSecond * period_);
        if (perFrame >= 1 && perFrame <= kMaxRefreshesPerFrame &&
            distance(kGameFramesPerSecond * perFrame * period_, kSecond) * 10'000 <=
                kSecond * kLockTolerancePerTenThousand) {
            mode = Mode::Locked;
        }
    }
    if (mode == Mode::Clock && mode_ == Mode::Locked) {
        // The clock takes over from the latest frame's refresh, so no frame is lost or doubled.
        clockStart_ = refreshTime_ + (frameRefresh_ - index_) * period_;
        clockFrames_ = 0;
    }
    if (mode == Mode::Locked && mode_ == Mode::Clock) {
        // And the lock from the clock's: the next frame goes on the next refresh at the
        // earliest, even where the clock gave this one none, so none is run twice over.
        frameRefresh_ = std::max(frameRefresh_, index_ + 1 - perFrame);
    }
    mode_ = mode;
    refreshesPerFrame_ = static_cast<int>(perFrame);
}

}  // namespace arcwing
