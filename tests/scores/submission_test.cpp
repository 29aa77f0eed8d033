// What the score service refuses at the door, before any replay: a recording the game's
// reader refuses (with its line), a game the recording does not claim whole, bad initials.
#include "submission.h"

#include <gtest/gtest.h>

#include <ostream>

#include "arcade/score_table.h"

namespace arcwing {
namespace {

const std::string kRun =
    "# Arcwing 1.0, a run recorded 2026-12-16 10:00:00\n"
    "0 9 down\n1 9 up\n3 8 down\n"
    "# frame 4: a game begins\n"
    "5 8 up\n"
    "# frame 900: game over, score 1234\n"
    "# frame 1000: a game begins\n"
    "# frames: 1100, state 00000000000000ff (the run ends here)\n";

struct DoorCase {
    const char* name;
    std::string body;
    int game;
    int status;
    const char* error;  // a part of it; empty when taken
};

const DoorCase kDoor[] = {
    {"AFinishedGame", kRun, 1, 200, ""},
    {"AGameStillBeingPlayed", kRun, 2, 400, "does not claim a game 2"},
    {"AGameNotThere", kRun, 3, 400, "does not claim a game 3"},
    {"ABadLine", kRun + "12 99 down\n", 1, 400, "line 10: button"},
    {"AnEventOutOfOrder", "# Arcwing 1.0, a run recorded x\n9 1 down\n3 1 up\n", 1, 400,
     "line 3: frame 3 comes after frame 9"},
    {"NothingAtAll", "", 1, 400, "does not claim a game 1"},
};

void PrintTo(const DoorCase& c, std::ostream* out) {
    *out << c.name;
}

class SubmissionDoor : public ::testing::TestWithParam<DoorCase> {};

TEST_P(SubmissionDoor, TakesOrRefusesWithTheReason) {
    const DoorCase& c = GetParam();
    const SubmissionCheck check = checkSubmission(c.body, c.game, "1.0");
    EXPECT_EQ(check.httpStatus, c.status) << check.error;
    EXPECT_NE(check.error.find(c.error), std::string::npos) << check.error;
}

INSTANTIATE_TEST_SUITE_P(Bodies, SubmissionDoor, ::testing::ValuesIn(kDoor),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(SubmissionClaims, TheChosenGamesMarksAndVersionAreRead) {
    const SubmissionCheck check = checkSubmission(kRun, 1, "1.0");
    EXPECT_TRUE(check.knownVersion);
    EXPECT_EQ(check.began.frame, 4);
    EXPECT_EQ(check.ended.frame, 900);
    EXPECT_EQ(check.ended.score, 1234);
    EXPECT_FALSE(checkSubmission(kRun, 1, "1.1").knownVersion);
}

TEST(SubmissionInitials, OnlyWhatTheTableShows) {
    for (const char* good : {"A", "AB", "ABC", "A.1", "-AA", "..."})
        EXPECT_TRUE(validInitials(good)) << good;
    for (const char* bad : {"", "ABCD", "ab", "A<", "A B"}) EXPECT_FALSE(validInitials(bad)) << bad;
    // Whatever a player can enter on the game's initials screen, the service takes.
    for (const char letter : std::string(kInitialLetters)) {
        EXPECT_TRUE(validInitials(std::string(3, letter))) << letter;
    }
}

TEST(SubmissionHash, IsTheSha256OfTheBytes) {
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace arcwing
