// What the score service checks of a submitted run before it queues it: the recording is one
// the game's reader takes, and it claims the chosen game from its beginning to its end.
#pragma once

#include <string>

#include "record/claims.h"

namespace arcwing {

struct SubmissionCheck {
    int httpStatus = 200;  // 400 when refused
    std::string error;     // why refused: "line 12: ...", or the game not claimed
    RunClaims claims;
    GameMark began, ended;  // the chosen game's claimed marks
    bool knownVersion = false;
    bool ok() const { return error.empty(); }
};

// Checks the body of a submission; `version` is the game's version the service verifies.
// The recording is read from a private temporary file (the reader reads files).
SubmissionCheck checkSubmission(const std::string& body, int game, const std::string& version);

// Initials as the game's table shows them: one to three of A-Z, 0-9, '.' and '-' (the
// game's entry offers the letters, '.' and '-').
bool validInitials(const std::string& initials);

// Lower-case hexadecimal SHA-256 of the bytes.
std::string sha256Hex(const std::string& bytes);

// Escapes text for HTML.
std::string htmlEscaped(const std::string& text);

}  // namespace arcwing
