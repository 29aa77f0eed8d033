// The desktop game's status log: the lines the real-window tests wait for. Each line must be
// whole on the disk as soon as it is written, name the frame it was written after, and come
// whenever what the window shows changes, and at least every few frames besides.
#include "arcade/status_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace arcwing {
namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(StatusLog, LinesOnEveryChangeAndEveryFewFramesEachOnTheDiskAtOnce) {
    char pattern[] = "/tmp/arcwing-status-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    const std::string path = dir + "/status.log";
    setenv("ARCWING_STATUS_LOG", path.c_str(), 1);
    {
        StatusLog log;
        unsetenv("ARCWING_STATUS_LOG");
        DesktopStatus title;
        title.window = {480, 640};
        log.frameShown(0, title);
        EXPECT_EQ(readAll(path),
                  "frame=0 mode=Title paused=0 countdown=0 credits=0 screen=live "
                  "presentation=upright window=480x640\n");
        for (long frame = 1; frame < StatusLog::kHeartbeatFrames; ++frame) {
            log.frameShown(frame, title);  // nothing new: no line until the heartbeat
        }
        DesktopStatus paused = title;
        paused.mode = GameMode::Play;
        paused.paused = true;
        paused.credits = 2;
        paused.screen = ShownScreen::Demo;
        paused.presentation = Presentation::Wide;
        paused.window = {960, 720};
        log.frameShown(StatusLog::kHeartbeatFrames, title);
        log.frameShown(StatusLog::kHeartbeatFrames + 1, paused);
        // Read while the log is still open: every line is already there, whole.
        const std::string expected =
            "frame=0 mode=Title paused=0 countdown=0 credits=0 screen=live "
            "presentation=upright window=480x640\n"
            "frame=" +
            std::to_string(StatusLog::kHeartbeatFrames) +
            " mode=Title paused=0 countdown=0 credits=0 screen=live "
            "presentation=upright window=480x640\n"
            "frame=" +
            std::to_string(StatusLog::kHeartbeatFrames + 1) +
            " mode=Play paused=1 countdown=0 credits=2 screen=demo "
            "presentation=wide window=960x720\n";
        EXPECT_EQ(readAll(path), expected);
        // Watching: every frame shown gets its line, with the recording's frames and state.
        DesktopStatus watching = title;
        watching.screen = ShownScreen::Watching;
        watching.watched = 700;
        watching.state = 0x0123456789abcdefULL;
        log.frameShown(StatusLog::kHeartbeatFrames + 2, watching);
        watching.watched = 701;
        log.frameShown(StatusLog::kHeartbeatFrames + 3, watching);
        const std::string watched =
            " mode=Title paused=0 countdown=0 credits=0 screen=watching "
            "presentation=upright window=480x640 watched=";
        EXPECT_EQ(readAll(path), expected +
                                     "frame=" + std::to_string(StatusLog::kHeartbeatFrames + 2) +
                                     watched + "700 state=0123456789abcdef\nframe=" +
                                     std::to_string(StatusLog::kHeartbeatFrames + 3) + watched +
                                     "701 state=0123456789abcdef\n");
    }
    unlink(path.c_str());
    rmdir(dir.c_str());
}

}  // namespace
}  // namespace arcwing
