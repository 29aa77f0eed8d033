// Verifying a recorded run against its own claims by replaying it, logic only.
#include "verify.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>

#include "record/input_script.h"
#include "shell/assets.h"
#include "shell/game_loop.h"
#include "shell/game_state.h"
#include "shell/input.h"
#include "shell/startup.h"
#include "shell/state_hash.h"

namespace arcwing {
namespace {

// Replays a recorded run through the real game loop and compares what happens with what the
// recording says happened. One VerifyReport is filled along the way: verifyRecording reads the
// claims and events, replay adds the marks, final frame count and state hash, gamesOf groups the
// marks into games, and judge settles the verdict. The report is then printed as JSON and, if
// asked, used to write an annotated copy of the recording. State hashes appear in all text as
// sixteen zero-padded hex digits, so 255 becomes 00000000000000ff. Replay needs the asset folder
// as working directory, so that is switched around it.
std::string hex(std::uint64_t value) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Begins is not an ending, so a game whose end still holds that value is reported as unfinished.
const char* endName(MarkKind kind) {
    switch (kind) {
        case MarkKind::GameOver:
            return "game over";
        case MarkKind::Abandoned:
            return "abandoned";
        case MarkKind::Begins:
            break;
    }
    return "unfinished";
}

std::string describe(const GameMark& mark) {
    std::string text = mark.kind == MarkKind::Begins     ? "a game beginning"
                       : mark.kind == MarkKind::GameOver ? "game over"
                                                         : "the game abandoned";
    text += " on frame " + std::to_string(mark.frame);
    // A beginning has no score to report, so the score is added for the two endings alone.
    if (mark.kind != MarkKind::Begins) {
        text += " with score " + std::to_string(mark.score);
    }
    return text;
}

std::string claimed(const GameMark& mark) {
    return "the recording claims " + describe(mark) + " (line " + std::to_string(mark.line) + ")";
}

// Replaces any earlier verdict and reason. Callers in judge stop checking after a failure so that
// the first reason found is the one reported.
void fail(VerifyReport& report, Verdict verdict, std::string reason) {
    report.verdict = verdict;
    report.reason = std::move(reason);
}

// Gives the last frame that matters when a recording has no closing line. The caller adds one,
// because frames count from zero: a last event on frame 99 needs 100 frames.
long lastClaimedFrame(const RunClaims& claims) {
    long last = claims.lastEventFrame;
    for (const GameMark& m : claims.marks) last = std::max(last, m.frame);
    return last;
}

}  // namespace

const char* verdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Verified:
            return "verified";
        case Verdict::Forged:
            return "forged";
        case Verdict::Unverifiable:
            return "unverifiable";
        case Verdict::Refused:
            return "refused";
        case Verdict::TooLong:
            return "too-long";
    }
    return "?";
}

// Folds the flat list of marks into games: a beginning opens an entry and a later ending completes
// it. Used for both the replayed marks and the claimed ones.
std::vector<ReplayedGame> gamesOf(const std::vector<GameMark>& marks) {
    std::vector<ReplayedGame> games;
    for (const GameMark& m : marks) {
        if (m.kind == MarkKind::Begins) {
            ReplayedGame game;
            game.began = m.frame;
            game.state = m.state;
            games.push_back(game);
        } else if (!games.empty()) {
            ReplayedGame& game = games.back();
            game.ended = m.frame;
            game.end = m.kind;
            game.score = m.score;
            game.state = m.state;
        }
    }
    return games;
}

// Expects the verdict to be Verified on entry and changes it on the first check that fails. The
// order runs from length, through contradictions within the recording, to the marks in sequence
// and finally the closing frame count and state, so the reason names the earliest kind of
// disagreement.
void judge(VerifyReport& report, long frameLimit) {
    const RunClaims& claims = report.claims;
    if (report.frames > frameLimit) {
        fail(report, Verdict::TooLong,
             "the run is " + std::to_string(report.frames) + " frames long, past the limit of " +
                 std::to_string(frameLimit));
        return;
    }
    // A negative frame count means the recording has no closing line. With 100 claimed frames the
    // last one is 99, so an event on frame 100 already contradicts the claim.
    if (claims.frames >= 0 && claims.lastEventFrame >= claims.frames) {
        fail(report, Verdict::Forged,
             "line " + std::to_string(claims.lastEventLine) + ": an event on frame " +
                 std::to_string(claims.lastEventFrame) + ", after the run's end (" +
                 std::to_string(claims.frames) + " frames)");
        return;
    }
    const std::vector<GameMark>& said = claims.marks;
    const std::vector<GameMark>& seen = report.replayed;
    // Marks are compared pairwise over the length both lists share; surplus marks on either side
    // are handled afterwards.
    const std::size_t common = std::min(said.size(), seen.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (!(said[i] == seen[i])) {
            fail(report, Verdict::Forged,
                 claimed(said[i]) + "; the replay has " + describe(seen[i]));
            break;
        }
    }
    // Runs even after a mismatch, so the report lists the claimed games beyond the replay's marks
    // in that case too. With five claimed marks and three seen, entries 3 and 4 are looked at.
    for (std::size_t i = common; i < said.size(); ++i) {
        if (said[i].kind == MarkKind::Begins) {
            report.unreached.push_back(said[i].frame);
        }
    }
    // Stops here after a mismatch, so that the count checks below do not replace its reason.
    if (report.verdict != Verdict::Verified) {
        return;
    }
    // The first surplus mark is at index common: with four claimed and two seen, the reason quotes
    // entry 2.
    if (said.size() > seen.size()) {
        fail(report, Verdict::Forged, claimed(said[common]) + ", which the replay does not reach");
        return;
    }
    if (seen.size() > said.size()) {
        fail(report, Verdict::Forged,
             "the replay has " + describe(seen[common]) + ", which the recording does not claim");
        return;
    }
    // The counts can differ when the game asks to quit during the replay, since replay then
    // shortens report.frames.
    if (claims.frames >= 0 && report.frames != claims.frames) {
        fail(report, Verdict::Forged,
             "the run ends after " + std::to_string(report.frames) + " frames, not " +
                 std::to_string(claims.frames) + " as claimed");
        return;
    }
    // The state claim is compared only when a closing frame count was given.
    if (claims.frames >= 0 && report.state != claims.state) {
        fail(report, Verdict::Forged,
             "the run ends in state " + hex(report.state) + ", not " + hex(claims.state) +
                 " as claimed");
    }
}

namespace {

// The replay itself: the game fed the recording's events before each frame, as the desktop
// feeds them, and the marks noted as the desktop's recorder notes them.
int replay(VerifyReport& report, const std::vector<ScriptEvent>& events, long frames,
           std::ostream& err) {
    // Must be set before startUp, because SDL reads the driver choice when it initialises. The
    // final 1 overrides values already in the environment, and the change lasts for the whole
    // process.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto game = std::make_unique<GameState>();
    StartupOptions startup;
    startup.presentFrames = false;
    startup.windowTitle = "Arcwing (verifying)";
    // A failed start is handed back as a status, which verifyRecording turns into a Refused
    // verdict.
    if (const int status = startUp(*game, startup); status != 0) {
        err << "arcwing-replay: the game cannot start\n";
        return status;
    }
    game->media.canvas.copyPixels = false;
    std::size_t next = 0;
    report.frames = frames;
    for (long frame = 0; frame < frames; ++frame) {
        // All events due by this frame go in before it runs, in file order. The position carries
        // over between frames, so no event is fed twice, and one with an earlier frame number than
        // the current frame is fed at once and not left blocking the rest.
        for (; next < events.size() && events[next].frame <= frame; ++next) {
            const ScriptEvent& e = events[next];
            e.down ? buttonDown(game->input, e.button) : buttonUp(game->input, e.button);
        }
        // Marks come from comparing the mode on both sides of a frame, so at most one is noted per
        // frame.
        const GameMode before = game->mode;
        runFrame(*game);
        const GameMode now = game->mode;
        GameMark mark;
        mark.frame = frame;
        bool marked = true;
        // A game begins when the title gives way to stage loading. Reaching StageLoad from another
        // mode, as between stages, makes no mark.
        if (before == GameMode::Title && now == GameMode::StageLoad) {
            mark.kind = MarkKind::Begins;
        } else if (before == GameMode::Play &&
                   (now == GameMode::GameOver || now == GameMode::Title)) {
            // Leaving play straight for the title counts as abandoning the game. The score is read
            // after the frame has run, so points won in that frame are included.
            mark.kind = now == GameMode::GameOver ? MarkKind::GameOver : MarkKind::Abandoned;
            mark.score = game->ship.score;
        } else {
            marked = false;
        }
        if (marked) {
            // Hashed after the frame and before the next frame's input, so the hash depends on a
            // fixed moment that a recording must use as well.
            mark.state = hashGameState(*game);
            report.replayed.push_back(mark);
        }
        if (game->quitRequested) {
            // The quitting frame has been run, so it counts: a quit on frame 99 gives 100 frames.
            // Later events are not fed.
            report.frames = frame + 1;
            report.quit = true;
            break;
        }
    }
    // The final hash is taken while the game is still up. Media is released next, before the mixer
    // and SDL that it relies on are shut down.
    report.state = hashGameState(*game);
    releaseMedia(game->media);
    Mix_CloseAudio();
    SDL_Quit();
    return 0;
}

}  // namespace

// Does the cheap checks first: an unreadable file, a foreign version or an excessive length is
// answered without starting the game. Early returns leave the games list empty.
VerifyReport verifyRecording(const VerifyOptions& options, std::ostream& err) {
    VerifyReport report;
    {
        // The inner block closes the file before RecordingReader opens the same path for the
        // events.
        std::ifstream in(options.path);
        if (!in) {
            fail(report, Verdict::Refused, "the recording cannot be read");
            return report;
        }
        report.claims = readClaims(in);
    }
    report.version = report.claims.version;
    std::vector<ScriptEvent> events;
    {
        RecordingReader reader;
        std::string error;
        if (!reader.open(options.path, error)) {
            fail(report, Verdict::Refused, "the recording cannot be read: " + error);
            return report;
        }
        ScriptEvent event;
        while (reader.next(event)) events.push_back(event);
        // The reader's loop ends both at the end of the file and on a refused line, so the error
        // has to be checked afterwards to tell the two apart.
        if (!reader.error().empty()) {
            fail(report, Verdict::Refused, reader.error());
            return report;
        }
    }
    // A given frame count means the caller wants claims written, not checked. The version tests
    // and judge are then skipped, since the recording need not carry any claims yet.
    const bool annotating = options.frames >= 0;
    if (!annotating && report.version.empty()) {
        fail(report, Verdict::Unverifiable, "the recording names no version of the game");
        return report;
    }
    // Marks and state hashes are comparable only within one version of the game logic, so a
    // difference here says nothing about whether the run is genuine.
    if (!annotating && report.version != options.runnerVersion) {
        fail(report, Verdict::Unverifiable,
             "made by version " + report.version + " of the game; this is version " +
                 options.runnerVersion);
        return report;
    }
    // A run cut short (no closing line) is replayed to its last event or claim.
    const long frames = annotating                  ? options.frames
                        : report.claims.frames >= 0 ? report.claims.frames
                                                    : lastClaimedFrame(report.claims) + 1;
    // Tested before the replay so that an overlong run costs no time. judge makes the same
    // comparison first and words the reason; this applies to annotating runs as well.
    if (frames > options.frameLimit) {
        report.frames = frames;
        judge(report, options.frameLimit);
        return report;
    }

    // The recording has been read in full by now, so a relative path to it is unaffected by the
    // change of folder. writeAnnotated opens its paths later, which is why the old folder is
    // restored.
    char here[PATH_MAX];
    const bool haveHere = getcwd(here, sizeof here) != nullptr;
    if (chdir(options.assetDir.c_str()) != 0) {
        err << "arcwing-replay: cannot enter the asset folder " << options.assetDir << "\n";
        fail(report, Verdict::Refused, "the runner has no pictures and sounds");
        return report;
    }
    const int status = replay(report, events, frames, err);
    // Comes before the status check, so the folder is restored after a failed start too.
    if (haveHere && chdir(here) != 0) {
        err << "arcwing-replay: cannot return to " << here << "\n";
    }
    if (status != 0) {
        fail(report, Verdict::Refused, "the runner could not start the game");
        return report;
    }
    report.games = gamesOf(report.replayed);
    // The report takes the runner's version because the claims about to be written come from this
    // replay. No judging follows.
    if (annotating) {
        report.version = options.runnerVersion;
        return report;
    }
    judge(report, options.frameLimit);
    return report;
}

// Builds one JSON object by hand on a single line. Text goes through jsonQuoted, and hashes are
// written as strings because JSON numbers have no hexadecimal form.
std::string formatReport(const VerifyReport& report) {
    std::ostringstream out;
    out << "{\"verdict\":" << jsonQuoted(verdictName(report.verdict))
        << ",\"reason\":" << jsonQuoted(report.reason)
        << ",\"version\":" << jsonQuoted(report.version) << ",\"frames\":" << report.frames
        << ",\"state\":" << jsonQuoted(hex(report.state))
        << ",\"quit\":" << (report.quit ? "true" : "false") << ",\"games\":[";
    for (std::size_t i = 0; i < report.games.size(); ++i) {
        const ReplayedGame& g = report.games[i];
        // The comma goes before each element except the first, and games are numbered from 1.
        out << (i ? "," : "") << "{\"game\":" << i + 1 << ",\"began\":" << g.began
            << ",\"ended\":" << g.ended << ",\"end\":" << jsonQuoted(endName(g.end))
            << ",\"score\":" << g.score << ",\"state\":" << jsonQuoted(hex(g.state)) << "}";
    }
    out << "],\"unreached\":[";
    for (std::size_t i = 0; i < report.unreached.size(); ++i) {
        // Numbering continues after the replayed games: with two of them, the first unreached one
        // is game 3.
        out << (i ? "," : "") << "{\"game\":" << report.games.size() + i + 1
            << ",\"began\":" << report.unreached[i] << "}";
    }
    const RunClaims& c = report.claims;
    // Without a closing line the frame count stays negative and the state is written as null, so
    // readers can tell a missing claim from a zero hash.
    out << "],\"claimed\":{\"frames\":" << c.frames
        << ",\"state\":" << (c.frames >= 0 ? jsonQuoted(hex(c.state)) : "null")
        << ",\"games\":" << gamesOf(c.marks).size() << "}}";
    return out.str();
}

// Reads the events again, because the report keeps the marks but not the input. Output is a short
// header, then events and marks merged by frame, then the closing line.
bool writeAnnotated(const VerifyOptions& options, const VerifyReport& report, std::string& error) {
    std::vector<ScriptEvent> events;
    {
        RecordingReader reader;
        if (!reader.open(options.path, error)) {
            return false;
        }
        ScriptEvent event;
        while (reader.next(event)) events.push_back(event);
    }
    long best = 0;
    for (const GameMark& m : report.replayed) best = std::max(best, m.score);
    std::ofstream out(options.annotatePath);
    out << "# Arcwing " << report.version << ", a run recorded by arcwing-replay\n"
        << "# best score of the run: " << best << "\n"
        << "# Every button event the game was fed, one a line: FRAME BUTTON down|up.\n";
    // The position is shared by all calls of the lambda below, so each mark is written once and in
    // order.
    std::size_t nextMark = 0;
    const auto marksUpTo = [&](long frame) {
        for (; nextMark < report.replayed.size() && report.replayed[nextMark].frame <= frame;
             ++nextMark) {
            const GameMark& m = report.replayed[nextMark];
            out << "# frame " << m.frame << ": "
                << (m.kind == MarkKind::Begins     ? "a game begins"
                    : m.kind == MarkKind::GameOver ? "game over, score "
                                                   : "the game is abandoned, score ");
            if (m.kind != MarkKind::Begins) {
                out << m.score;
            }
            out << "\n";
        }
    };
    for (const ScriptEvent& e : events) {
        // Events from the run's end onwards were not fed to the game, for example after an early
        // quit, so they are left out. An event on or past the closing count would also make judge
        // call the result forged.
        if (e.frame >= report.frames) {
            break;
        }
        // Input goes in before a frame runs and a mark is noted after it. For an event on frame
        // 120, marks up to 119 are written first, and a mark on 120 follows that frame's events.
        marksUpTo(e.frame - 1);
        out << e.frame << ' ' << e.button << (e.down ? " down\n" : " up\n");
    }
    // Writes the marks left after the last event; replayed marks lie below report.frames, so none
    // remain.
    marksUpTo(report.frames);
    out << "# frames: " << report.frames << ", state " << hex(report.state)
        << " (the run ends here)\n";
    // A failed open leaves the stream in a failed state, so this one test covers that as well as
    // failed writes seen so far.
    if (!out) {
        error = "cannot write " + options.annotatePath;
        return false;
    }
    return true;
}

// The default limit is spelled out in the text, so it must be changed along with
// kDefaultFrameLimit. At 60 frames a second, 1080000 frames are five hours.
const char* const kVerifyUsage =
    "usage: arcwing-replay --verify FILE [--frame-limit N] [--data DIR]\n"
    "       arcwing-replay --verify FILE --frames N --annotate OUT [--data DIR]\n"
    "  Replays a recorded run, logic only, and prints as JSON each game it played (the frame\n"
    "  it began and ended, how it ended, its score and state hash) and whether the\n"
    "  recording's own claims hold: verdict verified (exit status 0), forged, unverifiable\n"
    "  (another version of the game), refused (the reader refuses a line) or too-long\n"
    "  (past --frame-limit, 1080000 frames by default) (exit status 4).\n"
    "  --annotate writes the recording with the replay's claims, as the game writes one.\n";

// Takes the arguments in pairs, since each option here has exactly one value. A repeated option
// overrides the earlier one, and options is reset first, so anything the caller set before is
// lost.
bool parseVerifyArgs(int argc, char** argv, VerifyOptions& options, std::string& error) {
    options = VerifyOptions{};
    options.frameLimit = kDefaultFrameLimit;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Checked before the name is looked at, so an unknown option in last place is reported as
        // lacking a value.
        if (i + 1 >= argc) {
            error = "option " + arg + " needs a value";
            return false;
        }
        // The next word is taken as the value whatever it looks like, even if it starts with
        // dashes.
        const std::string value = argv[++i];
        long number = 0;
        // Tried on every value, but the outcome matters just for the two numeric options.
        const bool whole = parseWholeNumberText(value, number);
        if (arg == "--verify") {
            options.path = value;
        } else if (arg == "--data" || arg == "--assets") {
            options.assetDir = value;
        } else if (arg == "--annotate") {
            options.annotatePath = value;
        } else if (arg == "--frame-limit" || arg == "--frames") {
            if (!whole) {
                error = arg + " needs a whole number, not \"" + value + "\"";
                return false;
            }
            (arg == "--frames" ? options.frames : options.frameLimit) = number;
        } else {
            error = "unknown option \"" + arg + "\" with --verify";
            return false;
        }
    }
    if (options.path.empty()) {
        error = "--verify needs a recording";
        return false;
    }
    // Compares two yes-or-no facts, a frame count given and an output file given, and refuses when
    // they differ.
    if ((options.frames >= 0) != !options.annotatePath.empty()) {
        error = "--annotate OUT and --frames N go together";
        return false;
    }
    return true;
}

// When annotating, the exit status tells whether the file was written and the verdict plays no
// part. Otherwise 0 means verified and 4 covers the other verdicts.
int runVerify(const VerifyOptions& options, std::ostream& out, std::ostream& err) {
    const VerifyReport report = verifyRecording(options, err);
    // The report is printed and flushed first, so it is there even if writing the annotated file
    // fails.
    out << formatReport(report) << std::endl;
    if (!options.annotatePath.empty()) {
        std::string error;
        if (!writeAnnotated(options, report, error)) {
            err << "arcwing-replay: " << error << "\n";
            return 1;
        }
        return 0;
    }
    return report.verdict == Verdict::Verified ? 0 : 4;
}

}  // namespace arcwing
