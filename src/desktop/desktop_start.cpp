// The desktop program's start, end and pacing.
#include "desktop/desktop_start.h"

#include <SDL_mixer.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "arcade/arcade_screens.h"
#include "arcade/data_dir.h"
#include "arcade/score_outbox.h"
#include "os/os.h"
#include "shell/assets.h"
#include "shell/game_state.h"
#include "shell/startup.h"

namespace arcwing {

// Nanoseconds from a clock that setting the time of day does not move; its zero is arbitrary, so
// only differences between two readings mean anything. The seconds are widened to 64 bits before
// the multiplication: 2 s and 5 ns give 2000000005.
std::int64_t monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

int writeSettingsFile(const StartingSettings& start) {
    const std::string& path = start.path;
    if (path.empty()) {
        std::fprintf(stderr,
                     "arcwing: neither XDG_CONFIG_HOME nor HOME is set; use --settings FILE\n");
        return 1;
    }
    if (pathExists(path)) {
        std::fprintf(stderr,
                     "arcwing: %s already exists; edit it, or move it away to write a fresh one\n",
                     path.c_str());
        return 1;
    }
    // Works on a copy: the screen choice in force replaces the one in the settings, and the
    // caller's start stays as it was.
    Settings settings = start.settings;
    settings.screen = start.choice;
    std::string error;
    if (!replaceFile(path, settingsFileText(settings), error)) {
        std::fprintf(stderr, "arcwing: %s\n", error.c_str());
        return 1;
    }
    std::printf("arcwing: wrote %s\n", path.c_str());
    return 0;
}

int startDesktopGame(const CommandLine& line, GameState& game, const char* buildTreeData) {
    // The order matters: the || looks for unreadable assets only once the data folder has been
    // entered.
    if (!enterDataDir("arcwing", runningProgramPlaces(line.dataDir, buildTreeData)) ||
        !reportUnreadableAssets("arcwing")) {
        return 1;
    }
    if (const std::vector<std::string> bad = findUnreadableArcadeAssets(); !bad.empty()) {
        std::fprintf(stderr, "arcwing: %zu asset file(s) are missing or unreadable:\n", bad.size());
        for (const std::string& path : bad) std::fprintf(stderr, "  %s\n", path.c_str());
        std::fprintf(stderr,
                     "Rebuild the assets (cmake --build --preset release --target assets).\n");
        return 1;
    }
    // A logout, a closed terminal or Ctrl+C ends the game as the close button does; SDL is
    // told to leave those signals to us.
    catchQuitSignals();
    // SDL heeds this hint only if it is set before it initialises, so it stays ahead of startUp.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    StartupOptions startup;
    startup.offscreenCanvas = true;
    startup.presentFrames = false;
    if (const int status = startUp(game, startup); status != 0) {
        return status;
    }
    // Asked only after startUp, since SDL names no driver until its video is up and a null name
    // counts as windowless. With "offscreen" in use, SDL_VIDEODRIVER=x11,offscreen passes, while
    // an unset variable ends the start here.
    if (windowlessVideoDriver(SDL_GetCurrentVideoDriver(), SDL_getenv("SDL_VIDEODRIVER"))) {
        const char* display = SDL_getenv("DISPLAY");
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr,
                     "arcwing: no display to open a window on (DISPLAY=%s, WAYLAND_DISPLAY=%s): "
                     "SDL could reach neither and found only its \"%s\" video driver\n",
                     display != nullptr ? display : "", wayland != nullptr ? wayland : "",
                     SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "");
        return 1;
    }
    return 0;
}

namespace {

ArcadeSession* lostDisplaySession = nullptr;  // Xlib's handler takes no argument of ours
ScoreSender* lostDisplaySender = nullptr;

}  // namespace

void quitOnLostDisplay(ArcadeSession& session, ScoreSender* sender) {
    if (session.cabinet() == nullptr) {
        return;  // watching: nothing to keep
    }
    // Both pointers are set before the handler is installed, so it cannot run with a null session.
    // They own nothing: the session and the sender must outlive any call of the handler.
    lostDisplaySession = &session;
    lostDisplaySender = sender;
    catchLostDisplay([] {
        Cabinet& cabinet = *lostDisplaySession->cabinet();
        cabinet.quit();
        printWarnings(cabinet.takeWarnings());
        if (lostDisplaySender != nullptr) {
            lostDisplaySender->stop();  // a game kept just now goes into the outbox
        }
    });
}

void shutDown(GameState& game, DesktopScreen& screen, ArcadeSession& session, ScoreSender* sender) {
    const bool saved = session.quit();
    if (sender != nullptr) {
        sender->stop();  // the games kept at the quit are written into the outbox
    }
    quitSaved();  // a logout waiting on the game may end it now
    if (!saved) {
        // _Exit runs no destructors or exit handlers, so nothing below can wait on the stuck work;
        // stderr is flushed by hand because _Exit need not do it.
        std::fflush(stderr);
        std::_Exit(1);
    }
    // The window goes while SDL is still up. close() nulls its pointers, so the screen's
    // destructor finds nothing left to destroy.
    screen.close();
    releaseMedia(game.media);
    SDL_FreeSurface(game.media.canvas.screen);
    game.media.canvas.screen = nullptr;
    Mix_CloseAudio();
    SDL_Quit();
}

// An unset or empty variable, or a file that cannot be opened, leaves file_ null, and the log then
// writes nothing.
FrameLog::FrameLog(const char* variable) {
    const char* path = std::getenv(variable);
    if (path == nullptr || *path == '\0') {
        return;
    }
    file_ = std::fopen(path, "wb");
    if (file_ == nullptr) {
        std::fprintf(stderr, "arcwing: cannot write %s=%s\n", variable, path);
        return;
    }
    // Line by line, so a test can follow the frames as they run.
    std::setvbuf(file_, buffer_.get(), _IOLBF, kBufferBytes);
}

// fclose flushes what is left in buffer_, which is still alive here: members are destroyed only
// after this body.
FrameLog::~FrameLog() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

// A negative second number means there is none: write(5) gives the line "5", write(5, 9) gives "5
// 9".
void FrameLog::write(std::int64_t time, std::int64_t more) {
    if (file_ == nullptr) {
        return;
    }
    if (more < 0) {
        std::fprintf(file_, "%lld\n", static_cast<long long>(time));
    } else {
        std::fprintf(file_, "%lld %lld\n", static_cast<long long>(time),
                     static_cast<long long>(more));
    }
}

// A fresh DisplayPacing drops what was learnt on the old display. displayPaced_ is left alone, so
// a game already paced by the clock stays so.
void PresentPacing::event(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
        pacing_ = DisplayPacing(screen_.refreshRate(), DisplayPacing::Presents::AsPaced);
    }
}

// Paced by the clock, it returns one frame at once, as the waiting is done in present(). Otherwise
// the clock is read again after the sleep, so a late wake-up counts in the number of frames.
int PresentPacing::framesToRun() {
    if (!displayPaced_) {
        return 1;
    }
    sleepUntil(pacing_.nextPresent(monotonicNow()));
    return pacing_.framesToRun(monotonicNow());
}

void PresentPacing::present(DesktopScreen& screen, std::int64_t tag) {
    const std::int64_t presentStart = monotonicNow();
    screen.show(tag);
    const std::int64_t presentEnd = monotonicNow();
    presentLog_.presented(presentStart, presentEnd);
    // A change of vsync starts the pacing over, so turning it off and on again gives the display
    // another try after a fall back to the clock.
    if (screen.vsync() != vsync_) {  // turned on or off on the options screen
        vsync_ = screen.vsync();
        displayPaced_ = vsync_;
        pacing_ = DisplayPacing(screen.refreshRate(), DisplayPacing::Presents::AsPaced);
    }
    if (!displayPaced_) {
        pacer_.wait();
        return;
    }
    pacing_.presented(presentStart, presentEnd);
    // Clearing displayPaced_ makes later calls return above, so the message appears once and the
    // clock keeps the pace until vsync changes.
    if (!pacing_.presentsWait() || !pacing_.paceable()) {
        std::fprintf(stderr, "arcwing: %s; frames are paced by the clock\n",
                     pacing_.presentsWait()
                         ? "the display's refresh cannot be told from the presents"
                         : "the display's vsync does not wait");
        displayPaced_ = false;
    }
}

}  // namespace arcwing
