// The headless runner's loop.
#include "headless.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "mix_model.h"
#include "os/os.h"
#include "png_writer.h"
#include "shell/assets.h"
#include "shell/game_loop.h"
#include "shell/game_state.h"
#include "shell/startup.h"
#include "shell/state_dump.h"

#ifdef ARCWING_HAVE_AUTOPILOT
#include "autopilot.h"
#endif

namespace arcwing {

// Turns a command line into options and plays the game from them frame by frame. Each frame is fed
// its scripted and autopilot button events, run once, and then dumped or photographed if asked.
// The events fed and the sounds started pile up in memory and are written out after the last
// frame. Output paths are made absolute before the run moves into the asset folder, and the
// starting folder comes back when the run returns.
const char* const kHeadlessUsage =
    "usage: arcwing-replay [--input FILE] --frames N [--dump LIST] "
    "[--screenshot FRAME:PATH.png]... [--scale N] [--upright] [--data DIR] [--autopilot] "
    "[--record FILE] [--logic-only] [--hashes-only] [--present] [--sound-log FILE]\n"
    "  LIST is 'all' or comma-separated frames and ranges, e.g. 0,100,200-205\n"
    "  --hashes-only: dumped frames show only frame, mode, stage, state and screen\n"
    "  --scale N: screenshots are N times the screen's size (1 to 8)\n"
    "  --upright: screenshots turned a quarter counter-clockwise, as the game's window shows\n"
    "  --present: each frame is flipped onto the (dummy) display, as the game does\n"
    "  --data DIR: the game's pictures and sounds (otherwise ARCWING_DATA_DIR, the build\n"
    "    tree or the installed data; --assets DIR is the same)\n"
    "  --sound-log: writes 'FRAME SOUND CHANNEL VOLUME' for every sound the game starts,\n"
    "    the channel as the game's mixer would give it at 60 frames a second (-1: none free)\n";

namespace {

// Borrows the frame-list parser for single numbers: "120" comes back as one range whose ends are
// equal. "all", a list or a range such as 100-200 is refused, and out is then left as it was.
bool parseCount(const std::string& text, long& out) {
    FrameList single;
    if (!parseFrameList(text, single) || single.all || single.ranges.size() != 1 ||
        single.ranges[0].first != single.ranges[0].second) {
        return false;
    }
    out = single.ranges[0].first;
    return true;
}

// An empty path stays empty, because callers read that as "not asked for". A relative path is
// joined to the folder current at the time of the call, so this has to run before the asset folder
// is entered. If the current folder can't be told, the path is returned unchanged.
std::string absolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/') {
        return path;
    }
    const std::string here = currentFolder();
    return here.empty() ? path : here + "/" + path;
}

// Restores the working directory when the run ends, so in-process callers keep theirs.
class WorkingDirectory {
  public:
    WorkingDirectory() : saved_(currentFolder()) {}
    ~WorkingDirectory() {
        if (!saved_.empty() && !enterFolder(saved_)) {
            // Nothing sensible is left to do; the run itself has finished.
        }
    }
    // A copy would switch the folder back a second time, when the copy itself is destroyed.
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  private:
    std::string saved_;
};

// Keeps the sound log: each start takes a channel in frame time, as on the desktop, where
// the mixer plays the sounds while frames follow each other at 60 a second.
struct SoundLog {
    // Set by the main loop before each frame runs, since the listener isn't told the frame number.
    long frame = 0;
    // The channels' volume: the mixer's own until a play frame hands the game's over.
    int volume = mix::kMaxVolume;
    mix::Channels channels;
    // Indexed by the sound's number and filled before the first frame when a log is wanted; a
    // channel can only be given out if it's known how long each sound keeps it busy.
    std::array<std::int64_t, kSoundCount> lengths{};  // samples
    std::vector<mix::SoundStart> starts;

    // Static, so that it fits a plain function pointer; context must be the SoundLog registered
    // with it. A sound that finds no free channel is still logged, with channel -1.
    static void heard(void* context, Sound sound) {
        auto& log = *static_cast<SoundLog*>(context);
        const int index = static_cast<int>(sound);
        mix::SoundStart start;
        start.frame = log.frame;
        start.sound = index;
        start.channel = log.channels.start(log.frame, log.lengths[static_cast<std::size_t>(index)]);
        start.volume = log.volume;
        log.starts.push_back(start);
    }
};

// Goes through the game's own SDL event handler as a joystick button instead of setting the input
// state directly. Every event is also kept in record, in the order fed, so that a run can be
// written out as a script.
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

// Starts from fresh defaults, so nothing from an earlier call survives. A repeated option
// overwrites its earlier value, except --screenshot, which adds another picture. On failure
// options may be partly filled.
bool parseHeadlessArgs(int argc, char** argv, HeadlessOptions& options, std::string& error) {
    options = HeadlessOptions{};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Holds i by reference, so taking a value also moves the loop past it. The next argument
        // is taken whatever it looks like: "--input --upright" reads a script named "--upright".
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
            // Only the first colon separates, so the path may hold more of them: "120:a:b.png" is
            // frame 120 and path "a:b.png".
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
        } else if (arg == "--upright") {
            options.uprightScreenshots = true;
        } else if (arg == "--data" || arg == "--assets") {
            if (!value(options.assetDir))
                return false;
        } else if (arg == "--record") {
            if (!value(options.recordPath))
                return false;
        } else if (arg == "--sound-log") {
            if (!value(options.soundLogPath))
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
    // The default of -1 means the option was never given. --frames 0 is accepted and runs no
    // frames.
    if (options.frames < 0) {
        error = "--frames N is required";
        return false;
    }
    return true;
}

// Returns 2 for a script that can't be read or parsed, 1 for trouble with assets or output files,
// and startUp's own status if that fails. The script is opened before the folder changes, so its
// path counts from the caller's folder.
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
        if (!parsed.warning.empty()) {
            err << "arcwing-replay: warning: " << options.inputPath << ": " << parsed.warning
                << "\n";
        }
        script = std::move(parsed.events);
    }

    std::vector<std::pair<long, std::string>> screenshots;
    for (const auto& [frame, path] : options.screenshots) {
        screenshots.emplace_back(frame, absolutePath(path));
    }
    const std::string recordPath = absolutePath(options.recordPath);
    const std::string soundLogPath = absolutePath(options.soundLogPath);

    WorkingDirectory restore;
    if (!enterFolder(options.assetDir)) {
        err << "arcwing-replay: cannot enter the asset folder " << options.assetDir << "\n";
        return 1;
    }
    if (!reportUnreadableAssets("arcwing-replay")) {
        return 1;
    }

    // Made even when no log is wanted, because the loop sets its frame and volume regardless. It's
    // declared before the game, so it outlives the game that may hold a pointer to it.
    auto soundLog = std::make_unique<SoundLog>();
    if (!soundLogPath.empty()) {
        for (int s = 0; s < kSoundCount; ++s) {
            std::vector<std::int16_t> samples;
            std::string problem;
            if (!mix::readWavSamples(kSoundPaths[static_cast<std::size_t>(s)], samples, problem)) {
                err << "arcwing-replay: " << problem << "\n";
                return 1;
            }
            soundLog->lengths[static_cast<std::size_t>(s)] =
                static_cast<std::int64_t>(samples.size());
        }
        // Room for 65536 starts, so the listener rarely has to grow the list in the middle of a
        // frame.
        soundLog->starts.reserve(1 << 16);
    }

    // SDL reads these when its video and audio start, so they must be set before startUp.
    setEnvironment("SDL_VIDEODRIVER", "dummy");
    setEnvironment("SDL_AUDIODRIVER", "dummy");
    auto game = std::make_unique<GameState>();
    StartupOptions startup;
    startup.presentFrames = options.present;
    startup.windowTitle = "Arcwing (headless)";
    if (const int status = startUp(*game, startup); status != 0) {
        return status;
    }
    game->media.canvas.copyPixels = !options.logicOnly;
    if (!soundLogPath.empty()) {
        game->media.soundListener = &SoundLog::heard;
        game->media.soundListenerContext = soundLog.get();
    }

#ifdef ARCWING_HAVE_AUTOPILOT
    Autopilot autopilot;
    std::vector<AutopilotAction> actions;
#endif
    std::vector<ScriptEvent> fed;
    std::size_t next = 0;
    int status = 0;
    for (long frame = 0; frame < options.frames; ++frame) {
        // next only moves forward, so an event listed after a later one waits for it: with frames
        // 5 then 3 in the list, both are fed at frame 5.
        for (; next < script.size() && script[next].frame <= frame; ++next) {
            ScriptEvent event = script[next];
            // Stamped with the frame it is really fed in, so the recorded script repeats what
            // happened.
            event.frame = static_cast<int>(frame);
            feed(*game, event, fed);
        }
#ifdef ARCWING_HAVE_AUTOPILOT
        // Runs after the scripted events, so the autopilot sees their effect on the input. Its
        // presses are recorded too, so the record can be replayed without it.
        if (options.autopilot) {
            actions.clear();
            autopilot.step(*game, actions);
            for (const AutopilotAction& a : actions) {
                feed(*game, {static_cast<int>(frame), a.button, a.down}, fed);
            }
        }
#endif
        soundLog->frame = frame;
        // Read before the frame runs, because the frame may change the mode.
        const bool playFrame = game->mode == GameMode::Play;
        const int volumeHandedOver = game->volume;  // the volume buttons act after the hand-over
        runFrame(*game);
        if (playFrame) {
            // Set after the frame, so sounds started in a frame carry the volume of an earlier
            // hand-over. If a button changes the volume during play frame 10, frame 11 hands the
            // new value over and the log shows it from frame 12.
            soundLog->volume = volumeHandedOver;
        }
        // Shows the state after the frame has run, so frame 0 is already one step into the game.
        if (options.dump.contains(frame)) {
            out << (options.hashesOnly ? dumpHashes(*game, frame) : dumpFrame(*game, frame))
                << '\n';
        }
        for (const auto& [shotFrame, path] : screenshots) {
            if (shotFrame == frame) {
                const std::string problem =
                    savePng(game->media.canvas.screen, path,
                            static_cast<int>(options.screenshotScale), options.uprightScreenshots);
                if (!problem.empty()) {
                    err << "arcwing-replay: " << problem << "\n";
                    // A picture that can't be saved doesn't stop the run; it only changes the exit
                    // status.
                    status = 1;
                }
            }
        }
        // Tested after the dump and screenshots, so the quitting frame still gets both. The record
        // and sound log are written as usual.
        if (game->quitRequested) {
            out << "{\"quit\":" << frame << "}\n";
            break;
        }
    }
    out.flush();

    if (!recordPath.empty()) {
        std::ofstream record(recordPath, std::ios::binary);
        record << "# Arcwing input script: FRAME BUTTON down|up\n" << formatInputScript(fed);
        // A file that failed to open is caught here as well, since the stream stays in its failed
        // state through the writes. The sound log is still attempted afterwards.
        if (!record) {
            err << "arcwing-replay: cannot write " << recordPath << "\n";
            status = 1;
        }
    }

    if (!soundLogPath.empty()) {
        std::ofstream log(soundLogPath, std::ios::binary);
        log << "# Arcwing sound log: FRAME SOUND CHANNEL VOLUME (channel -1: not heard)\n";
        for (const mix::SoundStart& start : soundLog->starts) {
            log << mix::formatSoundStart(start) << '\n';
        }
        if (!log) {
            err << "arcwing-replay: cannot write " << soundLogPath << "\n";
            status = 1;
        }
    }

    // The listener is detached first, then the media is released while the mixer and SDL are still
    // running, and SDL itself goes last.
    game->media.soundListener = nullptr;
    releaseMedia(game->media);
    Mix_CloseAudio();
    SDL_Quit();
    return status;
}

}  // namespace arcwing
