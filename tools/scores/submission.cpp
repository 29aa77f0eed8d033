// Checking a submitted run, and the small text helpers the service shares.
#include "submission.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "record/input_script.h"

namespace arcwing {

SubmissionCheck checkSubmission(const std::string& body, int game, const std::string& version) {
    SubmissionCheck check;
    // The status stays 400 until the last check passes, so an early return is a refusal unless it
    // sets 500 for trouble on the service's own side.
    check.httpStatus = 400;
    const char* tmp = std::getenv("TMPDIR");
    std::string path =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/arcwing-submission-XXXXXX";
    // mkstemp creates the file for its owner alone and writes the chosen name over the X's in
    // `path`, which the reader and unlink then use.
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        check.httpStatus = 500;
        check.error = "the service cannot keep the recording for reading";
        return check;
    }
    bool written = true;
    // One write may take only part of the bytes: if 4096 of 10000 go out, the next call starts at
    // 4096 and asks for 5904. An empty body skips the loop and goes on to the reader.
    for (std::size_t done = 0; done < body.size() && written;) {
        const ssize_t n = write(fd, body.data() + done, body.size() - done);
        written = n > 0;
        done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    close(fd);
    std::string error;
    if (written) {
        RecordingReader reader;
        if (!reader.open(path, error)) {
            error = "the recording cannot be read: " + error;
        } else {
            ScriptEvent event;
            // The events are thrown away; reading to the end is what makes error() speak for the
            // whole recording and not just its opening.
            while (reader.next(event)) {
            }
            error = reader.error();
        }
    } else {
        check.httpStatus = 500;
        error = "the service cannot keep the recording for reading";
    }
    unlink(path.c_str());
    if (!error.empty()) {
        check.error = error;
        return check;
    }
    std::istringstream in(body);
    check.claims = readClaims(in);
    // A different version is no refusal here: ok() stays true and the caller decides. An empty
    // claimed version never counts as known.
    check.knownVersion = !check.claims.version.empty() && check.claims.version == version;
    if (!claimedGame(check.claims, game, check.began, check.ended)) {
        check.error = "the recording does not claim a game " + std::to_string(game) +
                      " from its beginning to its end";
        return check;
    }
    check.httpStatus = 200;
    return check;
}

bool validInitials(const std::string& initials) {
    if (initials.empty() || initials.size() > 3) {
        return false;
    }
    // The test goes byte by byte, so an accented letter in UTF-8 fails. "A.1" passes; "abc" and
    // "ABCD" do not.
    for (const char c : initials) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-')) {
            return false;
        }
    }
    return true;
}

std::string sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string out;
    char pair[4];
    // Each byte gives two digits, 0x0a as "0a", so 32 bytes make the 64 characters that the
    // recordings table demands of its key.
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        out += pair;
    }
    return out;
}

std::string htmlEscaped(const std::string& text) {
    std::string out;
    // One pass over the input keeps the added ampersands from being escaped again: "<&" becomes
    // "&lt;&amp;".
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace arcwing
