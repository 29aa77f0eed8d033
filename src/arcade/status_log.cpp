/*
 * Turns what the window shows into text lines in a file, for another program to read while the
 * game runs. The constructor opens the file named by the environment; without one, file_ stays
 * null and frameShown does nothing. Each frameShown compares the status with the last one written
 * and, when it writes, keeps the status and its frame number for the next comparison.
 */
#include "arcade/status_log.h"

#include <cstdlib>

namespace arcwing {

// A field added to DesktopStatus belongs here too, or a change in it alone waits for the heartbeat
// line.
bool DesktopStatus::operator==(const DesktopStatus& other) const {
    return mode == other.mode && paused == other.paused && countdown == other.countdown &&
           credits == other.credits && screen == other.screen &&
           presentation == other.presentation && window.w == other.window.w &&
           window.h == other.window.h && watched == other.watched && state == other.state;
}

const char* shownScreenName(ShownScreen screen) {
    switch (screen) {
        case ShownScreen::Live:
            return "live";
        case ShownScreen::Demo:
            return "demo";
        case ShownScreen::Scores:
            return "scores";
        case ShownScreen::Initials:
            return "initials";
        case ShownScreen::Watching:
            return "watching";
        case ShownScreen::Options:
            return "options";
    }
    return "live";
}

StatusLog::StatusLog() {
    const char* path = std::getenv("ARCWING_STATUS_LOG");
    if (path == nullptr || *path == '\0') {
        return;
    }
    file_ = std::fopen(path, "wb");
    if (file_ == nullptr) {
        std::fprintf(stderr, "arcwing: cannot write the status log %s\n", path);
        return;
    }
    // setvbuf has to come before the first write. The stream borrows buffer_, which outlives it
    // because the destructor closes the file before the members go.
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
}

StatusLog::~StatusLog() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void StatusLog::frameShown(long frame, const DesktopStatus& status) {
    if (file_ == nullptr) {
        return;
    }
    // With a line written at frame 8 and nothing changed, 9 to 11 are skipped and 12 is written.
    if (lastFrame_ >= 0 && status == last_ && frame - lastFrame_ < kHeartbeatFrames) {
        return;
    }
    std::fprintf(file_,
                 "frame=%ld mode=%s paused=%d countdown=%d credits=%d screen=%s presentation=%s "
                 "window=%dx%d",
                 frame, modeName(status.mode), status.paused ? 1 : 0, status.countdown ? 1 : 0,
                 status.credits, shownScreenName(status.screen),
                 presentationInfo(status.presentation).name, status.window.w, status.window.h);
    if (status.watched >= 0) {
        std::fprintf(file_, " watched=%ld state=%016llx", status.watched,
                     static_cast<unsigned long long>(status.state));
    }
    std::fputc('\n', file_);
    // One write per line, so a reader never meets half of one (the buffer holds many lines).
    std::fflush(file_);
    last_ = status;
    lastFrame_ = frame;
}

}  // namespace arcwing
