// Runs a shell command for the tests that check whole programs: its exit status and
// everything it printed.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace arcwing {

struct CommandOutcome {
    int status = -1;     // exit status, or -1 when it did not exit normally
    std::string output;  // standard output and standard error
};

inline CommandOutcome runCommand(const std::string& command) {
    CommandOutcome outcome;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return outcome;
    }
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
        outcome.output += buffer.data();
    }
    const int raw = pclose(pipe);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return outcome;
}

}  // namespace arcwing
