// Running the verification in a child process with limits, so that a recording that crashes
// or hangs the runner costs one failed job and never a stuck or dead worker.
#pragma once

#include <string>
#include <vector>

namespace arcwing {

struct ChildLimits {
    long cpuSeconds = 30;               // processor time (RLIMIT_CPU): SIGXCPU, then SIGKILL
    long memoryBytes = 0;               // address space (RLIMIT_AS); 0: none
    long wallMilliseconds = 60000;      // then the child and all it started are killed
    std::size_t outputBytes = 1 << 16;  // standard output kept; the rest is read and dropped
};

struct ChildOutcome {
    enum class Ending { Exited, Signalled, TimedOut, CannotStart };
    Ending ending = Ending::CannotStart;
    int status = -1;  // exit status, or the signal
    std::string output;
    bool outputCut = false;
    long milliseconds = 0;  // wall-clock time taken
    // "exit status 4", "killed by signal 11 (Segmentation fault)", "no end within 20 s"...
    std::string describe() const;
};

// Runs argv[0] (a path, not searched for) with argv; standard input and error go to
// /dev/null, standard output is kept. The limits are set in the child before it starts.
ChildOutcome runLimited(const std::vector<std::string>& argv, const ChildLimits& limits);

}  // namespace arcwing
