// Verifying a recorded run: the recording's own claims (the version that made it, where each
// game began and ended with what score, the run's length and final state) against what the
// game does when it is replayed from the recording's button events alone.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "record/claims.h"

namespace arcwing {

// How a verification ends. Refused: the game's reader refuses the recording. Unverifiable:
// made by another version of the game, or names none. TooLong: past the frame limit.
enum class Verdict { Verified, Forged, Unverifiable, Refused, TooLong };
const char* verdictName(Verdict verdict);

// One game as the replay played it (from the marks).
struct ReplayedGame {
    long began = 0;
    long ended = -1;  // -1: still being played when the run ends
    MarkKind end = MarkKind::Begins;
    long score = 0;
    std::uint64_t state = 0;  // at its end, or at the run's end
};

struct VerifyReport {
    std::string version;  // the version the recording names
    Verdict verdict = Verdict::Verified;
    std::string reason;
    long frames = 0;  // frames replayed
    std::uint64_t state = 0;
    bool quit = false;
    std::vector<GameMark> replayed;
    std::vector<ReplayedGame> games;
    std::vector<long> unreached;  // begin frames of games claimed but not reached
    RunClaims claims;
};

struct VerifyOptions {
    std::string path;
    std::string assetDir;
    std::string runnerVersion;
    long frameLimit = 0;       // no replay longer than this
    long frames = -1;          // replay this many frames whatever the recording claims
    std::string annotatePath;  // writes the recording with the replay's claims
};

// Games from a list of marks: each begins at a Begins mark and ends at the last end before
// the next one (a continue after a game over plays on in the same game).
std::vector<ReplayedGame> gamesOf(const std::vector<GameMark>& marks);

// Compares claims and replay (frames, state and marks filled in); sets verdict and reason.
void judge(VerifyReport& report, long frameLimit);

// Replays and judges; returns the report. Reads the game's pictures and sounds from assetDir
// (the game loads them, though a logic-only replay copies none of their pixels).
VerifyReport verifyRecording(const VerifyOptions& options, std::ostream& err);

// The report as one line of JSON.
std::string formatReport(const VerifyReport& report);

// The recording as the desktop would have written it, with the replay's marks and closing
// line, so a run made by the runner (or the autopilot) can be submitted like a player's.
bool writeAnnotated(const VerifyOptions& options, const VerifyReport& report, std::string& error);

// Five hours of play at 60 frames a second.
inline constexpr long kDefaultFrameLimit = 5L * 60 * 60 * 60;

// The verification's command line (when it holds --verify); false with a message in error.
bool parseVerifyArgs(int argc, char** argv, VerifyOptions& options, std::string& error);

// Verifies (or annotates), prints the report; returns the exit status.
int runVerify(const VerifyOptions& options, std::ostream& out, std::ostream& err);

extern const char* const kVerifyUsage;

}  // namespace arcwing
