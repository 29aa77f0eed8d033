// A recorded run's claims: the desktop game notes in a recording's comments the version that
// made it, each game's beginning and end (with its score) and the run's length and final
// state. The runner's verification checks them; the score service reads them at submission.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace arcwing {

// A moment the desktop recorder notes in a recording's comments.
enum class MarkKind { Begins, GameOver, Abandoned };

struct GameMark {
    MarkKind kind = MarkKind::Begins;
    long frame = 0;           // the frame that ran when it happened
    long score = 0;           // at an end
    std::uint64_t state = 0;  // replayed marks only: the state hash after that frame
    int line = 0;             // claimed marks only: where the recording says so
    bool operator==(const GameMark& o) const {
        return kind == o.kind && frame == o.frame && (kind == MarkKind::Begins || score == o.score);
    }
};

struct RunClaims {
    std::string version;  // empty: the recording names none
    std::vector<GameMark> marks;
    long frames = -1;  // the run's length; -1: no closing line (the program died)
    std::uint64_t state = 0;
    long lastEventFrame = -1;
    int lastEventLine = 0;
};

// Reads the claims of a recording (its comment lines); the events are left to the reader.
RunClaims readClaims(std::istream& in);

// The claimed game `game` (from 1): its beginning and end marks, or false when the recording
// does not claim that game both beginning and ending.
bool claimedGame(const RunClaims& claims, int game, GameMark& began, GameMark& ended);

// Text as a JSON string, quotes included; bytes outside printable ASCII escaped.
std::string jsonQuoted(std::string_view text);

// A whole number of at most nine digits, nothing else.
bool parseWholeNumberText(std::string_view text, long& out);

}  // namespace arcwing
