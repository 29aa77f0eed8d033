// Holds the desktop game at 60 frames per second from the monotonic clock. Frame n is due at
// start + n/60 s exactly, so rounding never adds up over minutes; after a long stall (a
// dragged window, a suspended laptop) the pacer starts afresh instead of racing to catch up.
#pragma once

#include <cstdint>

namespace arcwing {

// Sleeps until `deadline` on the monotonic clock (nanoseconds); returns at once if it is past.
void sleepUntil(std::int64_t deadline);

class FramePacer {
  public:
    static constexpr std::int64_t kSecond = 1'000'000'000;  // nanoseconds
    static constexpr std::int64_t kFramesPerSecond = 60;
    static constexpr int kMaxFramesBehind = 5;

    // Sleeps until the next frame is due.
    void wait();

    // The schedule without the clock, so it can be checked: given the time now, advances to
    // the next frame and returns its deadline.
    std::int64_t advance(std::int64_t now);

  private:
    std::int64_t start_ = -1;  // time of frame 0 of the current run of frames
    std::int64_t frames_ = 0;  // frames since start_
};

}  // namespace arcwing
