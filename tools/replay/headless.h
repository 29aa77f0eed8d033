// The headless runner: the game's main loop with SDL's dummy drivers, no window and no
// pacing, fed from an input script (and optionally the autopilot).
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "record/input_script.h"

namespace arcwing {

struct HeadlessOptions {
    std::string inputPath;                                  // empty: no scripted input
    long frames = -1;                                       // required
    FrameList dump;                                         // frames whose state is printed
    std::vector<std::pair<long, std::string>> screenshots;  // frame, PNG path
    long screenshotScale = 1;         // screen pixels become squares this wide in screenshots
    bool uprightScreenshots = false;  // screenshots turned as the desktop's upright window
    std::string assetDir;             // --data DIR (or --assets DIR); empty: the caller searches
    bool autopilot = false;           // a built-in player presses the buttons
    std::string recordPath;           // writes every event fed as an input script
    bool logicOnly = false;           // skip pixel copies; every draw pass still keeps its books
    bool hashesOnly = false;   // dumped frames carry only frame, mode, stage and the two hashes
    bool present = false;      // flip the screen each frame (through SDL's dummy video driver)
    std::string soundLogPath;  // writes each sound start: frame, sound, mixer channel, volume
};

// Parses the command line. On failure returns false with a message in error.
bool parseHeadlessArgs(int argc, char** argv, HeadlessOptions& options, std::string& error);

// Runs the game; returns the exit status (0 after the last frame or a quit).
int runHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err);

extern const char* const kHeadlessUsage;

}  // namespace arcwing
