// The headless runner's loop.
#include "headless.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "dump.h"
#include "png_writer.h"
#include "shell/assets.h"
#include "shell/game_loop.h"
#include "shell/game_state.h"
#include "shell/startup.h"

#ifdef ARCWING_HAVE_AUTOPILOT
#include "autopilot.h"
#endif

namespace arcwing {

const char* const kHeadlessUsage =
    "usage: arcwing-replay [--input FILE] --frames N [--dump LIST] "
    "[--screenshot FRAME:PATH.png]... [--scale N] [--data DIR] [--autopilot] [--record FILE] "
    "[--logic-only] [--hashes-only] [--present]\n"
    "  LIST is 'all' or comma-separated frames and ranges, e.g. 0,100,200-205\n"
    "  --hashes-only: dumped frames show only frame, mode, stage, state and screen\n"
    "  --scale N: screenshots are N times the screen's size (1 to 8)\n"
    "  --present: each frame is flipped onto the (dummy) display, as the game does\n"
    "  --data DIR: the game's pictures and sounds (otherwise ARCWING_DATA_DIR, the build\n"
    "    tree or the installed data; --assets DIR is the same)\n";

namespace {

bool parseCount(const std::string& text, long& out) {
    FrameList single;
    if (!parseFrameList(text, single) || single.all || single.ranges.size() != 1 ||
        single.ranges[0].first != single.ranges[0].second) {
        return false;
    }
    out = single.ranges[0].first;
    return true;
}

std::string absolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/') {
        return path;
    }
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr) {
        return path;
    }
    return std::string(here) + "/" + path;
}

// Restores the working directory when the run ends, so in-process callers keep theirs.
class WorkingDirectory {
  public:
    WorkingDirectory() {
        char here[PATH_MAX];
        if (getcwd(here, sizeof here) != nullptr)
            saved_ = here;
    }
    ~WorkingDirectory() {
        if (!saved_.empty() && chdir(saved_.c_str()) != 0) {
            // Nothing sensible is left to do; the run itself has finished.
        }
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  private:
    std::string saved_;
};

void feed(GameState& game, const ScriptEvent& event, std::vector<ScriptEvent>& record) {
    SDL_Event sdl{};
    sdl.type = event.down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    sdl.jbutton.type = sdl.type;
    sdl.jbutton.which = 0;
    sdl.jbutton.button = static_cast<Uint8>(event.button);
    sdl.jbutton.state = event.down ? SDL_PRESSED : SDL_RELEASED;
    handleEvent(game.input, sdl);
    record.push_back(event);
}

}  // namespace

bool parseHeadlessArgs(int argc, char** argv, HeadlessOptions& options, std::string& error) {
    options = HeadlessOptions{};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--input") {
            if (!value(options.inputPath))
                return false;
        } else if (arg == "--frames") {
            if (!value(text))
                return false;
            if (!parseCount(text, options.frames)) {
                error = "--frames needs a whole number, not \"" + text + "\"";
                return false;
            }
        } else if (arg == "--dump") {
            if (!value(text))
                return false;
            if (!parseFrameList(text, options.dump)) {
                error = "--dump needs 'all' or frames like 0,100,200-205, not \"" + text + "\"";
                return false;
            }
        } else if (arg == "--screenshot") {
            if (!value(text))
                return false;
            const std::size_t colon = text.find(':');
            long frame = 0;
            if (colon == std::string::npos || !parseCount(text.substr(0, colon), frame) ||
                colon + 1 >= text.size()) {
                error = "--screenshot needs FRAME:PATH.png, not \"" + text + "\"";
                return false;
            }
            options.screenshots.emplace_back(frame, text.substr(colon + 1));
        } else if (arg == "--scale") {
            if (!value(text))
                return false;
            if (!parseCount(text, options.screenshotScale) || options.screenshotScale < 1 ||
                options.screenshotScale > 8) {
                error = "--scale needs a whole number from 1 to 8, not \"" + text + "\"";
                return false;
            }
        } else if (arg == "--data" || arg == "--assets") {
            if (!value(options.assetDir))
                return false;
        } else if (arg == "--record") {
            if (!value(options.recordPath))
                return false;
        } else if (arg == "--autopilot") {
#ifdef ARCWING_HAVE_AUTOPILOT
            options.autopilot = true;
#else
            error = "this build has no autopilot";
            return false;
#endif
        } else if (arg == "--logic-only") {
            options.logicOnly = true;
        } else if (arg == "--hashes-only") {
            options.hashesOnly = true;
        } else if (arg == "--present") {
            options.present = true;
        } else {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
    }
    if (options.frames < 0) {
        error = "--frames N is required";
        return false;
    }
    return true;
}

int runHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err) {
    std::vector<ScriptEvent> script;
    if (!options.inputPath.empty()) {
        std::ifstream file(options.inputPath);
        if (!file) {
            err << "arcwing-replay: cannot read input script " << options.inputPath << "\n";
            return 2;
        }
        ScriptParseResult parsed = parseInputScript(file);
        if (!parsed.ok()) {
            err << "arcwing-replay: " << options.inputPath << ", " << parsed.error << "\n";
            return 2;
        }
        script = std::move(parsed.events);
    }

    std::vector<std::pair<long, std::string>> screenshots;
    for (const auto& [frame, path] : options.screenshots) {
        screenshots.emplace_back(frame, absolutePath(path));
    }
    const std::string recordPath = absolutePath(options.recordPath);

    WorkingDirectory restore;
    if (chdir(options.assetDir.c_str()) != 0) {
        err << "arcwing-replay: cannot enter the asset folder " << options.assetDir << "\n";
        return 1;
    }
    if (!reportUnreadableAssets("arcwing-replay")) {
        return 1;
    }

    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto game = std::make_unique<GameState>();
    StartupOptions startup;
    startup.presentFrames = options.present;
    startup.windowTitle = "Arcwing (headless)";
    if (const int status = startUp(*game, startup); status != 0) {
        return status;
    }
    game->media.canvas.copyPixels = !options.logicOnly;

#ifdef ARCWING_HAVE_AUTOPILOT
    Autopilot autopilot;
    std::vector<AutopilotAction> actions;
#endif
    std::vector<ScriptEvent> fed;
    std::size_t next = 0;
    int status = 0;
    for (long frame = 0; frame < options.frames; ++frame) {
        for (; next < script.size() && script[next].frame <= frame; ++next) {
            ScriptEvent event = script[next];
            event.frame = static_cast<int>(frame);
            feed(*game, event, fed);
        }
#ifdef ARCWING_HAVE_AUTOPILOT
        if (options.autopilot) {
            actions.clear();
            autopilot.step(*game, actions);
            for (const AutopilotAction& a : actions) {
                feed(*game, {static_cast<int>(frame), a.button, a.down}, fed);
            }
        }
#endif
        runFrame(*game);
        if (options.dump.contains(frame)) {
            out << (options.hashesOnly ? dumpHashes(*game, frame) : dumpFrame(*game, frame))
                << '\n';
        }
        for (const auto& [shotFrame, path] : screenshots) {
            if (shotFrame == frame) {
                const std::string problem = savePng(game->media.canvas.screen, path,
                                                    static_cast<int>(options.screenshotScale));
                if (!problem.empty()) {
                    err << "arcwing-replay: " << problem << "\n";
                    status = 1;
                }
            }
        }
        if (game->quitRequested) {
            out << "{\"quit\":" << frame << "}\n";
            break;
        }
    }
    out.flush();

    if (!recordPath.empty()) {
        std::ofstream record(recordPath);
        record << "# Arcwing input script: FRAME BUTTON down|up\n" << formatInputScript(fed);
        if (!record) {
            err << "arcwing-replay: cannot write " << recordPath << "\n";
            status = 1;
        }
    }

    releaseMedia(game->media);
    Mix_CloseAudio();
    SDL_Quit();
    return status;
}

}  // namespace arcwing
