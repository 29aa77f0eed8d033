// arcwing-alloc-count: plays the autopilot's whole game and counts the heap allocations made
// inside the game's frames, from the first play frame to the end of the game. A stage load
// frame may allocate (it loads the stage's pictures) and is left out; so are the autopilot
// and this program's own bookkeeping, which run outside the frame.
//
// usage: arcwing-alloc-count [--assets DIR] [--frames N] [--logic-only] [--present]
// Prints "frames F stage_loads L new N malloc M" (malloc is -1 where it is not counted: the
// sanitizer build keeps its own allocator) and exits with 1 if anything was allocated.
#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "autopilot.h"
#include "os/os.h"
#include "shell/assets.h"
#include "shell/game_loop.h"
#include "shell/game_state.h"
#include "shell/startup.h"

#if defined(__SANITIZE_ADDRESS__)
#define ARCWING_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARCWING_COUNT_MALLOC 0
#endif
#endif
#ifndef ARCWING_COUNT_MALLOC
#define ARCWING_COUNT_MALLOC 1
#endif

namespace {

// The counters are the one place this program keeps state outside main: the replaced
// allocation functions have nowhere else to put it. Only the game's own thread counts: the
// audio back-end mixes on a thread of its own, whatever the frame is doing.
thread_local bool counting = false;
std::atomic<long> newCount{0};
std::atomic<long> mallocCount{0};
std::atomic<bool> tracePrinted{false};

// The first counted allocation prints where it came from, to standard error.
void noteAllocation(std::atomic<long>& counter) {
    counter.fetch_add(1, std::memory_order_relaxed);
    if (!tracePrinted.exchange(true)) {
        counting = false;
        void* frames[32];
        const int depth = backtrace(frames, 32);
        std::fputs("arcwing-alloc-count: first allocation during play, from:\n", stderr);
        backtrace_symbols_fd(frames, depth, 2);
        counting = true;
    }
}

}  // namespace

#if ARCWING_COUNT_MALLOC
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) {
    if (counting)
        noteAllocation(mallocCount);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    if (counting)
        noteAllocation(mallocCount);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    if (counting)
        noteAllocation(mallocCount);
    return __libc_realloc(p, size);
}
void free(void* p) {
    __libc_free(p);
}
}
#endif

// These are the allocation functions themselves, built on malloc and free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (counting)
        noteAllocation(newCount);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting)
        noteAllocation(newCount);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

int main(int argc, char** argv) {
    std::string assets = ARCWING_DEFAULT_ASSET_DIR;
    long frameLimit = 8000;
    bool logicOnly = false, present = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--assets" && i + 1 < argc) {
            assets = argv[++i];
        } else if (arg == "--frames" && i + 1 < argc) {
            frameLimit = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--logic-only") {
            logicOnly = true;
        } else if (arg == "--present") {
            present = true;
        } else {
            std::fprintf(stderr,
                         "usage: arcwing-alloc-count [--assets DIR] [--frames N] [--logic-only] "
                         "[--present]\n");
            return 2;
        }
    }
    if (!arcwing::enterFolder(assets) || !arcwing::reportUnreadableAssets("arcwing-alloc-count")) {
        return 2;
    }
    arcwing::setEnvironment("SDL_VIDEODRIVER", "dummy");
    arcwing::setEnvironment("SDL_AUDIODRIVER", "dummy");
    auto game = std::make_unique<arcwing::GameState>();
    arcwing::StartupOptions startup;
    startup.presentFrames = present;
    if (arcwing::startUp(*game, startup) != 0) {
        return 2;
    }
    game->media.canvas.copyPixels = !logicOnly;
    {
        void* warm[1];
        backtrace(warm, 1);  // loads what backtrace needs before anything is counted
    }

    arcwing::Autopilot autopilot;
    std::vector<arcwing::AutopilotAction> actions;
    actions.reserve(64);
    bool playing = false;
    long counted = 0, stageLoads = 0, frame = 0;
    for (; frame < frameLimit && !autopilot.finished(); ++frame) {
        actions.clear();
        autopilot.step(*game, actions);
        for (const arcwing::AutopilotAction& a : actions) {
            if (a.down) {
                arcwing::buttonDown(game->input, a.button);
            } else {
                arcwing::buttonUp(game->input, a.button);
            }
        }
        playing = playing || game->mode == arcwing::GameMode::Play;
        const bool stageLoad = game->mode == arcwing::GameMode::StageLoad;
        const bool count = playing && !stageLoad;
        counted += count ? 1 : 0;
        stageLoads += (playing && stageLoad) ? 1 : 0;
        counting = count;
        arcwing::runFrame(*game);
        counting = false;
    }
    const long news = newCount.load();
    const long mallocs = ARCWING_COUNT_MALLOC ? mallocCount.load() : -1;
    std::printf("frames %ld stage_loads %ld new %ld malloc %ld finished %d\n", counted, stageLoads,
                news, mallocs, autopilot.finished() ? 1 : 0);
    arcwing::releaseMedia(game->media);
    Mix_CloseAudio();
    SDL_Quit();
    return (news > 0 || mallocs > 0) ? 1 : 0;
}
