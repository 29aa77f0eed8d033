// Quit requests from the system: signals and a lost display.
#include "platform/os_signals.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace arcwing {
namespace {

std::atomic<bool> signalled{false};
void (*saveBeforeExit)() = nullptr;

extern "C" void onQuitSignal(int) {
    signalled = true;
}

extern "C" int onDisplayLost(void*) {
    static const char kMessage[] = "arcwing: the connection to the display is lost; quitting\n";
    (void)!write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    if (saveBeforeExit != nullptr) {
        saveBeforeExit();
    }
    std::fflush(stderr);
    _exit(1);
}

}  // namespace

void catchQuitSignals() {
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
        sigaction(number, &action, nullptr);
    }
}

bool quitSignalled() {
    return signalled;
}

bool catchLostDisplay(void (*save)()) {
    // SDL opens Xlib itself; its handler is set through the library already loaded.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) {
        return false;
    }
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    const auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    dlclose(xlib);  // SDL's own handle keeps it loaded
    if (set == nullptr) {
        return false;
    }
    saveBeforeExit = save;
    set(onDisplayLost);
    return true;
}

}  // namespace arcwing
