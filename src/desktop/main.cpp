// Arcwing on a desktop: the picture upright (or wide) in a window scaled to the display,
// keyboard and gamepad mapped onto the console's buttons, 60 frames per second.
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "arcade/command_line.h"
#include "arcade/player_paths.h"
#include "arcade/session.h"
#include "desktop/desktop_start.h"
#include "desktop/gamepads.h"
#include "desktop/pause_and_options.h"
#include "desktop/score_submit.h"
#include "desktop/session_events.h"
#include "os/os.h"
#include "shell/game_state.h"

namespace {

// What the command line asks of this run: the settings to start with and the recording to
// watch. -1 to play, or the exit status when there is nothing to play (--help, --version,
// --write-settings, a mistake, a damaged recording).
int readStart(int argc, char** argv, arcwing::CommandLine& line, arcwing::StartingSettings& start,
              arcwing::WatchChoice& watch) {
    using namespace arcwing;
    if (const int status = runCommandLine(argc, argv, line, ARCWING_VERSION); status >= 0) {
        return status;  // --help, --version, or a mistake
    }
    start = loadStartingSettings(line);
    if (line.writeSettings) {
        return writeSettingsFile(start);
    }
    if (!line.submitPath.empty()) {
        return submitRecordedRun(line, start);
    }
    if (std::string problem; !line.scoresService.empty()) {
        if (chosenScoreService(line, start, problem).empty()) {
            std::fprintf(stderr, "arcwing: %s\n", problem.c_str());
            return 2;
        }
    }
    // A recording to watch is read where the game was started, before it enters its data
    // folder, and a damaged one stops the game before any window opens.
    if (const int status = readRecordingToWatch(line, watch); status != 0) {
        std::fprintf(stderr, "arcwing: %s\n", watch.error.c_str());
        return status;
    }
    return -1;
}

// The game from its command line to its end; the exit status.
int play(int argc, char** argv) {
    using namespace arcwing;
    CommandLine line;
    StartingSettings start;
    WatchChoice watch;
    if (const int status = readStart(argc, argv, line, start, watch); status >= 0) {
        return status;
    }
    // Opened before the game enters its data folder, so that a relative ARCWING_FRAME_LOG or
    // ARCWING_STATUS_LOG names a file where the game was started.
    FrameLog frameLog("ARCWING_FRAME_LOG");
    FrameLog presentLog("ARCWING_PRESENT_LOG");
    StatusLog statusLog;
    auto game = std::make_unique<GameState>();
    if (const int status = startDesktopGame(line, *game, ARCWING_BUILD_DATA_RELATIVE);
        status != 0) {
        return status;
    }
    Gamepads gamepads;
    printWarnings(gamepads.start(gamepadMappingsPath()));
    DesktopScreen screen(game->media.canvas.screen, displaySize());
    DesktopInput input(start.settings.bindings);
    WindowFrontEnd window(screen, input);
    ArcadeSession session(*game, window, start);
    if (!session.show()) {
        return 1;
    }
    SDL_ShowCursor(0);
    screen.present();
    PauseAndOptions options(game->media.canvas.screen, start, game->media);
    if (std::string problem; !options.load(problem)) {
        std::fprintf(stderr, "arcwing: %s\n", problem.c_str());
        return 1;
    }
    options.setLargestScale(screen.largestScale());
    // With a score service named, each game kept in the table is sent to it by a thread of
    // its own; a game without the network plays just the same.
    std::string problem;
    const std::unique_ptr<ScoreSender> sender =
        watch.watching ? nullptr
                       : startScoreSender(chosenScoreService(line, start, problem), session);
    session.begin(std::move(watch), line, std::time(nullptr), ARCWING_VERSION);
    quitOnLostDisplay(session, sender.get());
    PresentPacing pacing(screen, presentLog);
    while (session.running()) {
        const int frames = pacing.framesToRun();
        for (int i = 0; i < frames && session.running(); ++i) {
            frameLog.frameStarts();
            input.beginFrame(session.events());
            readEvents(session, input, options, gamepads, pacing);
            if (session.running()) {
                screen.upload(options.frame(session));
                screen.setTitle(options.title(session));
                statusLog.frameShown(
                    session.frames() - 1,
                    options.shown(session, screen.windowSize(), statusLog.enabled()));
            }
        }
        // When the pacing says, a new frame or not. With the frame log on, the picture carries
        // the number of its game frame in the frame log, for the compositor to log.
        pacing.present(screen, frameLog.enabled() ? frameLog.lines() : -1);
    }
    shutDown(*game, screen, session, sender.get());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // On Windows the game has no console window: its messages reach the console it was started
    // from, or, started with a double click, a message box when it stops on an error.
    arcwing::connectStandardStreams();
    const int status = play(argc, argv);
    if (status != 0) {
        arcwing::showErrorsInBox("Arcwing");
    }
    return status;
}
