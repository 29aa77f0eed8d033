// Reading a recorded run's claims from its comment lines.
#include "record/claims.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "record/input_script.h"

namespace arcwing {
namespace {

// Takes a whole number (at most nine digits: frames and scores both fit) off the front.
bool takeNumber(std::string_view& rest, long& out) {
    std::size_t n = 0;
    while (n < rest.size() && n < 10 && rest[n] >= '0' && rest[n] <= '9') ++n;
    // The scan counts up to ten digits, one more than allowed, so "1234567890" is refused whole
    // instead of being read as its first nine digits.
    if (n == 0 || n > 9) {
        return false;
    }
    out = std::strtol(std::string(rest.substr(0, n)).c_str(), nullptr, 10);
    rest.remove_prefix(n);
    return true;
}

bool takeWord(std::string_view& rest, std::string_view word) {
    // A rest shorter than the word gives a shorter substr, which simply compares unequal. Nothing
    // is consumed on a mismatch, so callers can try one word after another.
    if (rest.substr(0, word.size()) != word) {
        return false;
    }
    rest.remove_prefix(word.size());
    return true;
}

bool takeHash(std::string_view& rest, std::uint64_t& out) {
    std::size_t n = 0;
    while (n < rest.size() && n < 17 && std::isxdigit(static_cast<unsigned char>(rest[n]))) ++n;
    // As in takeNumber, the scan goes one past the limit: 16 hex digits fill 64 bits, and a 17th
    // refuses the hash.
    if (n == 0 || n > 16) {
        return false;
    }
    out = std::strtoull(std::string(rest.substr(0, n)).c_str(), nullptr, 16);
    rest.remove_prefix(n);
    return true;
}

// The version names only what a version can be: short, letters, digits and a few marks.
bool plausibleVersion(std::string_view text) {
    return !text.empty() && text.size() <= 32 && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' ||
               c == '~' || c == '_';
    });
}

}  // namespace

// Each line is tried as the version line, the length line, a game mark and last an input event.
// Lines that fit none of these are passed over without an error, so the result holds just what
// could be read.
RunClaims readClaims(std::istream& in) {
    RunClaims claims;
    std::string text;
    int lineNumber = 0;
    while (std::getline(in, text)) {
        ++lineNumber;
        std::string_view rest = text;
        if (!rest.empty() && rest.back() == '\r') {
            rest.remove_suffix(1);
        }
        if (takeWord(rest, "# Arcwing ")) {
            const std::size_t comma = rest.find(", a run recorded");
            // The first plausible version stays; later ones are ignored.
            if (comma != std::string_view::npos && claims.version.empty() &&
                plausibleVersion(rest.substr(0, comma))) {
                claims.version = std::string(rest.substr(0, comma));
            }
            continue;
        }
        long frame = 0;
        if (takeWord(rest, "# frames: ")) {
            std::uint64_t state = 0;
            // Both values are stored together or not at all, so a length line without a readable
            // state leaves the claims as they were.
            if (takeNumber(rest, frame) && takeWord(rest, ", state ") && takeHash(rest, state)) {
                claims.frames = frame;
                claims.state = state;
            }
            continue;
        }
        if (takeWord(rest, "# frame ") && takeNumber(rest, frame) && takeWord(rest, ": ")) {
            GameMark mark;
            mark.frame = frame;
            mark.line = lineNumber;
            bool known = true;
            if (takeWord(rest, "a game begins")) {
                mark.kind = MarkKind::Begins;
            } else if (takeWord(rest, "game over, score ") && takeNumber(rest, mark.score)) {
                mark.kind = MarkKind::GameOver;
            } else if (takeWord(rest, "the game is abandoned, score ") &&
                       takeNumber(rest, mark.score)) {
                mark.kind = MarkKind::Abandoned;
            } else {
                // A score that cannot be read also ends up here, and the mark is dropped.
                known = false;
            }
            if (known) {
                claims.marks.push_back(mark);
            }
            continue;
        }
        ScriptEvent event;
        std::string problem;
        // This parses the untouched text, because the attempts above may have taken words off
        // rest.
        if (parseScriptLine(text, event, problem) == ScriptLine::Event) {
            // Events may stand out of frame order, so the largest frame is kept, not the latest
            // read.
            claims.lastEventFrame = std::max(claims.lastEventFrame, static_cast<long>(event.frame));
            claims.lastEventLine = lineNumber;
        }
    }
    return claims;
}

// Walks the marks, counting beginnings until the wanted one, then keeps the last end mark before
// the next beginning. With marks Begins 10, GameOver 50, Begins 60, game 1 gives 10 and 50, while
// game 2 returns false. The two output marks may be overwritten even then.
bool claimedGame(const RunClaims& claims, int game, GameMark& began, GameMark& ended) {
    int seen = 0;
    bool found = false;
    for (const GameMark& m : claims.marks) {
        if (m.kind == MarkKind::Begins) {
            if (found) {
                break;
            }
            found = ++seen == game;
            began = m;
            ended = GameMark{};
        } else if (found) {
            ended = m;
        }
    }
    // A default GameMark has the kind Begins, so that kind in ended means no end was seen.
    return found && ended.kind != MarkKind::Begins;
}

std::string jsonQuoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool parseWholeNumberText(std::string_view text, long& out) {
    return takeNumber(text, out) && text.empty();
}

}  // namespace arcwing
