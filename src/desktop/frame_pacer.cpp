// Frame pacing.
#include "desktop/frame_pacer.h"

#include <cerrno>
#include <ctime>

namespace arcwing {
namespace {

std::int64_t monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * FramePacer::kSecond + now.tv_nsec;
}

}  // namespace

std::int64_t FramePacer::advance(std::int64_t now) {
    // Multiplied out from start_, so rounding never adds up: at 60 a second, frame 3 is due
    // exactly 50,000,000 ns on.
    const auto due = [this](std::int64_t frame) {
        return start_ + frame * kSecond / kFramesPerSecond;
    };
    frames_ += 1;
    // A deadline missed by up to kMaxFramesBehind frames stands, and its sleep ends at once to
    // catch up; beyond that the schedule restarts at now.
    if (start_ < 0 || now > due(frames_ + kMaxFramesBehind)) {
        start_ = now;
        frames_ = 1;
    }
    return due(frames_);
}

void FramePacer::wait() {
    sleepUntil(advance(monotonicNow()));
}

void sleepUntil(std::int64_t deadline) {
    timespec until{};
    until.tv_sec = static_cast<time_t>(deadline / FramePacer::kSecond);
    until.tv_nsec = static_cast<long>(deadline % FramePacer::kSecond);
    // The deadline is absolute, so sleeping again after a signal does not lengthen the wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

}  // namespace arcwing
