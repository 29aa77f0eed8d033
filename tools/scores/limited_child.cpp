// A child process under processor, memory, output and wall-clock limits.
#include "limited_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace arcwing {
namespace {

long millisecondsSince(std::chrono::steady_clock::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count());
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void startChild(char* const* argv, const ChildLimits& limits, int outFd) {
    // Both this call and the parent's own setpgid ask for the same group, so it exists by the time
    // either process goes on, whichever of the two runs first after the fork.
    setpgid(0, 0);  // its own group, so a kill reaches whatever it starts
    // The hard limit is one second above the soft one: with cpuSeconds 30 the kernel sends SIGXCPU
    // after 30 seconds of processor time and SIGKILL at 31 if the child is still running.
    const rlimit cpu{static_cast<rlim_t>(limits.cpuSeconds),
                     static_cast<rlim_t>(limits.cpuSeconds + 1)};
    setrlimit(RLIMIT_CPU, &cpu);
    if (limits.memoryBytes > 0) {
        const rlimit memory{static_cast<rlim_t>(limits.memoryBytes),
                            static_cast<rlim_t>(limits.memoryBytes)};
        setrlimit(RLIMIT_AS, &memory);
    }
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const int null = open("/dev/null", O_RDWR);
    // The pipe's own descriptors are close-on-exec, but a copy made by dup2 is not, so after exec
    // only standard output still leads to the parent.
    if (null < 0 || dup2(null, STDIN_FILENO) < 0 || dup2(outFd, STDOUT_FILENO) < 0 ||
        dup2(null, STDERR_FILENO) < 0) {
        _exit(127);
    }
    execv(argv[0], argv);
    _exit(127);
}

}  // namespace

std::string ChildOutcome::describe() const {
    switch (ending) {
        case Ending::Exited:
            return "exit status " + std::to_string(status);
        case Ending::Signalled: {
            std::string text = "killed by signal " + std::to_string(status);
            // A child that survives SIGXCPU gets SIGKILL at the hard limit, so both signals read
            // as the processor time limit.
            if (status == SIGXCPU || status == SIGKILL) {
                text += " (processor time limit)";
            } else if (status == SIGSEGV || status == SIGABRT || status == SIGBUS) {
                text += " (a crash)";
            }
            return text;
        }
        case Ending::TimedOut:
            return "no end within " + std::to_string(milliseconds) + " ms (killed)";
        case Ending::CannotStart:
            break;
    }
    return "could not be started";
}

ChildOutcome runLimited(const std::vector<std::string>& args, const ChildLimits& limits) {
    ChildOutcome outcome;
    const auto start = std::chrono::steady_clock::now();
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which outlive the fork. The list is built before
    // it because allocating memory in the child is not async-signal-safe.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    // An early return leaves the outcome at its defaults, CannotStart with status -1. An empty
    // args is tested first, so no pipe is opened for it.
    if (args.empty() || pipe2(fds, O_CLOEXEC) != 0) {
        return outcome;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return outcome;
    }
    if (pid == 0) {
        startChild(argv.data(), limits, fds[1]);
    }
    // While the parent held this end open, read would not report the end of the output and each
    // run would last until its deadline.
    close(fds[1]);
    setpgid(pid, pid);  // also here, so the kill below cannot miss the group
    bool timedOut = false;
    char buffer[4096];
    while (true) {
        // Counted from the start on every pass, so neither interrupted calls nor a steady trickle
        // of output can extend the deadline.
        const long left = limits.wallMilliseconds - millisecondsSince(start);
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            continue;  // the deadline is checked at the top
        }
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;  // the end of its output: it has ended, or closed it
        }
        // The inner min keeps the unsigned subtraction from wrapping. With a limit of 65536 and
        // 65000 bytes held, room is 536: a read of 4096 adds 536 bytes and sets outputCut. Reading
        // goes on at room 0, since a full pipe would block the child.
        const std::size_t room =
            limits.outputBytes - std::min(limits.outputBytes, outcome.output.size());
        outcome.output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
        outcome.outputCut = outcome.outputCut || static_cast<std::size_t>(n) > room;
    }
    close(fds[0]);
    int raw = 0;
    if (!timedOut) {
        // Its output is closed; it may still be running (a child that closed its standard
        // output and hangs): wait, within the deadline.
        while (true) {
            const pid_t done = waitpid(pid, &raw, WNOHANG);
            if (done == pid) {
                break;
            }
            if (millisecondsSince(start) >= limits.wallMilliseconds) {
                timedOut = true;
                break;
            }
            usleep(2000);
        }
    }
    if (timedOut) {
        // The child has not been reaped on this path, so its pid cannot belong to another process
        // yet. The second kill reaches the child even if its group was not made.
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
        outcome.ending = ChildOutcome::Ending::TimedOut;
    } else if (WIFEXITED(raw)) {
        // startChild exits with 127 when the setup or execv fails, so a program that itself exits
        // with 127 is reported as CannotStart too.
        outcome.ending = WEXITSTATUS(raw) == 127 ? ChildOutcome::Ending::CannotStart
                                                 : ChildOutcome::Ending::Exited;
        outcome.status = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
        outcome.ending = ChildOutcome::Ending::Signalled;
        outcome.status = WTERMSIG(raw);
    }
    outcome.milliseconds = millisecondsSince(start);
    return outcome;
}

}  // namespace arcwing
