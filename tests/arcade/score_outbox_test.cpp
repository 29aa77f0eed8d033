// The outbox of games for the online score service: entries written whole and kept across
// restarts until the service takes them, refusals and damaged entries set aside, waits that
// grow, and the player's key made once. The network is a function the tests answer.
#include "arcade/score_outbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "arcade/temp_folder.h"

namespace arcwing {
namespace {

using testing::readText;
using testing::TempFolder;
using testing::writeText;

// A recording as the game writes it, its first game whole and a second begun.
const std::string kRecording =
    "# Arcwing 0.1, a run recorded 2026-12-18 02:00:00\n"
    "# best score of the run:       1200\n"
    "10 9 down\n11 9 up\n20 8 down\n21 8 up\n"
    "# frame 21: a game begins\n"
    "300 4 down\n"
    "# frame 900: game over, score 1200\n"
    "1000 8 down\n1001 8 up\n"
    "# frame 1001: a game begins\n"
    "1100 4 d";  // a line the game is still writing

// Starts from a recording cut for game 1, with the attempt count and the due time left at their
// defaults, so a test sets just the fields it is about. The initials hold a dash and a dot on
// purpose: they must come through the entry's text and the request's address unchanged. EXPECT is
// used because gtest's ASSERT macros cannot be used in a function that returns a value.
OutboxEntry sampleEntry() {
    OutboxEntry entry;
    entry.game = 1;
    entry.initials = "A-.";
    entry.score = 1200;
    entry.run = "2026-12-18_02-00-00.input";
    std::string problem;
    EXPECT_TRUE(recordingWithGame(kRecording, 1, entry.recording, problem)) << problem;
    return entry;
}

// Stands in for the network. The function from post() keeps a pointer to this object, so the
// object must outlive it, and it reads answer at the moment of the call: a test changes answer
// between deliveries to script the next reply. The size of requests is the number of times the
// service was asked. There is no lock, so the test that runs a sender thread brings its own
// function.
struct FakeService {
    std::vector<HttpRequest> requests;
    HttpResponse answer;
    HttpPost post() {
        return [this](const HttpRequest& request) {
            requests.push_back(request);
            return answer;
        };
    }
};

TEST(ScoreOutbox, EntriesReadBackAndDamagedOnesAreRefused) {
    OutboxEntry entry = sampleEntry();
    entry.attempts = 3;
    entry.notBefore = 1'900'000'000;
    // The line break is the point here: an entry's fields are stored one to a line, so a message
    // of two lines has to be joined before it is written.
    entry.lastProblem = "Connection refused\nagain";
    OutboxEntry back;
    std::string problem;
    ASSERT_TRUE(readOutboxEntry(outboxEntryText(entry), back, problem)) << problem;
    EXPECT_EQ(back.game, 1);
    EXPECT_EQ(back.initials, "A-.");
    EXPECT_EQ(back.score, 1200);
    EXPECT_EQ(back.run, entry.run);
    EXPECT_EQ(back.attempts, 3);
    EXPECT_EQ(back.notBefore, 1'900'000'000);
    EXPECT_EQ(back.lastProblem, "Connection refused again") << "kept on one line";
    EXPECT_EQ(back.recording, entry.recording);

    const std::string good = outboxEntryText(sampleEntry());
    // The cuts are made from a good entry by position. The mark "recording" with its line break is
    // 10 characters, so adding 10 ends the text right after it. "game 1" is 6 characters, so
    // adding 6 swaps the words and keeps the line break, while adding 7 takes out the line
    // altogether. The unknown line goes in after the first line, which stays whole so that the
    // text still starts as an entry does.
    const struct {
        const char* name;
        std::string text;
    } damaged[] = {
        {"empty", ""},
        {"another file", "hello\n"},
        {"cut before its recording", good.substr(0, good.find("recording\n"))},
        {"no recording after the mark", good.substr(0, good.find("recording\n") + 10)},
        {"an unknown line",
         good.substr(0, good.find('\n') + 1) + "colour red\n" + good.substr(good.find('\n') + 1)},
        {"a game that is no number",
         good.substr(0, good.find("game 1")) + "game one" + good.substr(good.find("game 1") + 6)},
        {"no game", good.substr(0, good.find("game 1")) + good.substr(good.find("game 1") + 7)},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that a message left by the case before cannot pass the check
        // below.
        problem.clear();
        EXPECT_FALSE(readOutboxEntry(c.text, back, problem));
        EXPECT_FALSE(problem.empty());
    }
}

TEST(ScoreOutbox, ARecordingIsSentAsFarAsItsLinesAreWholeAndOnlyWithTheGame) {
    std::string whole, problem;
    ASSERT_TRUE(recordingWithGame(kRecording, 1, whole, problem)) << problem;
    // The position of the last line break plus one is the length up to and including it. The
    // half-written "1100 4 d" goes, while the whole lines after game 1, up to the start of game 2,
    // stay.
    EXPECT_EQ(whole, kRecording.substr(0, kRecording.rfind('\n') + 1));
    EXPECT_FALSE(recordingWithGame(kRecording, 2, whole, problem)) << "game 2 has not ended";
    EXPECT_NE(problem.find("game 2"), std::string::npos) << problem;
    EXPECT_FALSE(recordingWithGame("", 1, whole, problem));
}

TEST(ScoreOutbox, WaitsGrowAndHonourTheService) {
    // The wait starts at 30 seconds and doubles with each further attempt: the tenth gives 30 x
    // 512 = 15360. The twelfth would give 61440 and is held at 21600, six hours. With 1000
    // attempts the cap must still hold, though that many doublings overflow a long long. The
    // service's own number counts when it is longer (600 over 30, but not 5 over 120), falls under
    // the same cap, and is ignored when it is not a number.
    const struct {
        int attempts;
        const char* retryAfter;
        long long seconds;
    } cases[] = {
        {1, "", 30},          {2, "", 60},
        {3, "", 120},         {10, "", 15360},
        {12, "", 21600},      {1000, "", 21600},
        {1, "600", 600},      {3, "5", 120},
        {1, "999999", 21600}, {1, "Wed, 21 Oct", 30},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(backoffSeconds(c.attempts, c.retryAfter), c.seconds)
            << c.attempts << " " << c.retryAfter;
    }
}

TEST(ScoreOutbox, AnEntryStaysUntilTheServiceTakesIt) {
    TempFolder data;
    const std::string outbox = data / "outbox";
    // The name is built from the run's file name, without folder and ending, and the game's
    // number. The same game therefore gets the same name again, and writing it twice replaces the
    // entry.
    const std::string name = outboxEntryName("/x/2026-12-18_02-00-00.input", 1);
    EXPECT_EQ(name, "2026-12-18_02-00-00-game1.submission");
    std::string error;
    ASSERT_TRUE(writeOutboxEntry(outbox, name, sampleEntry(), error)) << error;
    struct stat info {};
    ASSERT_EQ(stat((outbox + "/" + name).c_str(), &info), 0);
    // The mask drops the file type bits from the mode. What is left must be reading and writing
    // for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Only whole entries: nothing else is in the folder once the write returns.
    EXPECT_EQ(outboxEntries(outbox), std::vector<std::string>{name});
    // listFolder puts a space after each name and shows files that outboxEntries passes over, so a
    // leftover temporary file would show up here.
    EXPECT_EQ(testing::listFolder(outbox), name + " ");

    FakeService service;
    // The time is handed in, so the waits can be checked to the second without sleeping.
    const long long now = 1'800'000'000;
    // Nothing listens: the entry stays, and waits half a minute.
    service.answer.status = 0;
    service.answer.problem = "Connection refused";
    Delivery d = deliverOutboxEntry(outbox, name, "http://127.0.0.1:9", "KEY", service.post(), now);
    EXPECT_EQ(d.outcome, Delivery::Outcome::Later);
    EXPECT_EQ(d.notBefore, now + 30);
    OutboxEntry kept;
    std::string problem;
    // Read back from the disk, because the count, the problem and the due time must outlast the
    // process.
    ASSERT_TRUE(readOutboxEntry(readText(outbox + "/" + name), kept, problem)) << problem;
    EXPECT_EQ(kept.attempts, 1);
    EXPECT_EQ(kept.lastProblem, "Connection refused");
    EXPECT_EQ(kept.recording, sampleEntry().recording);

    // Not due yet: the service is not asked. Asked anyway (--submit), a busy service's own
    // wait is honoured.
    d = deliverOutboxEntry(outbox, name, "http://h", "KEY", service.post(), now + 10);
    EXPECT_EQ(d.outcome, Delivery::Outcome::Later);
    EXPECT_FALSE(d.tried);
    EXPECT_EQ(service.requests.size(), 1u);
    service.answer = HttpResponse{429, "{\"error\":\"too many\"}", "600", ""};
    // The last argument sends the entry although it is due only at now + 30. This is the second
    // attempt, whose own wait would be 60 seconds, so the 600 the service asks for wins.
    d = deliverOutboxEntry(outbox, name, "http://h", "KEY", service.post(), now + 10, true);
    EXPECT_EQ(d.notBefore, now + 10 + 600);
    service.answer = HttpResponse{503, "{\"error\":\"no database\"}", "", ""};
    // The entry has been due since now + 610, so this try needs no forcing. The reply names no
    // wait, and the third attempt gives 30 x 4 = 120 seconds.
    d = deliverOutboxEntry(outbox, name, "http://h", "KEY", service.post(), now + 700);
    EXPECT_EQ(d.outcome, Delivery::Outcome::Later);
    EXPECT_EQ(d.notBefore, now + 700 + 120) << "the third wait";
    EXPECT_EQ(outboxEntries(outbox).size(), 1u);

    // Taken: the request carries the game, the initials, the key and the recording; the
    // entry goes.
    service.answer = HttpResponse{
        202, "{\"duplicate\":false,\"submission\":{\"id\":17,\"state\":\"queued\"}}", "", ""};
    d = deliverOutboxEntry(outbox, name, "http://h:8", "KEY", service.post(), now + 900);
    EXPECT_EQ(d.outcome, Delivery::Outcome::Taken);
    EXPECT_EQ(d.submission, 17);
    EXPECT_EQ(d.state, "queued");
    const HttpRequest& sent = service.requests.back();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.url, "http://h:8/api/submissions?game=1&initials=A-.");
    EXPECT_EQ(sent.body, sampleEntry().recording);
    ASSERT_EQ(sent.headers.size(), 1u);
    EXPECT_EQ(sent.headers[0], (std::pair<std::string, std::string>{"X-Arcwing-Player", "KEY"}));
    EXPECT_TRUE(outboxEntries(outbox).empty());
    EXPECT_EQ(testing::listFolder(outbox), "");
    d = deliverOutboxEntry(outbox, name, "http://h:8", "KEY", service.post(), now + 900);
    EXPECT_EQ(d.outcome, Delivery::Outcome::Gone);
}

TEST(ScoreOutbox, RefusalsAndDamagedEntriesAreSetAsideNotRetried) {
    TempFolder data;
    const std::string outbox = data / "outbox";
    std::string error;
    FakeService service;
    // A 400 is final, unlike the 429 and 503 that leave an entry waiting: the same recording would
    // be turned down again.
    service.answer = HttpResponse{400, "{\"error\":\"line 12: a button that is not one\"}", "", ""};
    ASSERT_TRUE(writeOutboxEntry(outbox, "run-game1.submission", sampleEntry(), error));
    Delivery d = deliverOutboxEntry(outbox, "run-game1.submission", "http://h", "", service.post(),
                                    1'800'000'000);
    EXPECT_EQ(d.outcome, Delivery::Outcome::Refused);
    EXPECT_TRUE(service.requests.back().headers.empty()) << "no key, no header";
    EXPECT_TRUE(outboxEntries(outbox).empty());
    OutboxEntry refused;
    std::string problem;
    ASSERT_TRUE(readOutboxEntry(readText(outbox + "/run-game1.refused"), refused, problem))
        << problem;
    // The refusal is put together from the status and the error text inside the JSON reply, not
    // from the raw body.
    EXPECT_EQ(refused.refusal, "HTTP 400: line 12: a button that is not one");
    EXPECT_EQ(refused.recording, sampleEntry().recording) << "nothing of the game is lost";

    // The first line and the game are right, but the recording is missing, so reading fails before
    // there is anything to send.
    writeText(outbox + "/run-game2.submission",
              "# Arcwing: a finished game waiting for the "
              "online score service\ngame 2\n");
    d = deliverOutboxEntry(outbox, "run-game2.submission", "http://h", "", service.post(),
                           1'800'000'000);
    EXPECT_EQ(d.outcome, Delivery::Outcome::Gone);
    EXPECT_NE(d.message.find("set aside"), std::string::npos) << d.message;
    EXPECT_TRUE(outboxEntries(outbox).empty());
    EXPECT_EQ(readText(outbox + "/run-game2.submission.corrupt"),
              "# Arcwing: a finished game waiting for the online score service\ngame 2\n");
    // The one request is that of the refused entry above.
    EXPECT_EQ(service.requests.size(), 1u) << "a damaged entry is never sent";
}

TEST(ScoreOutbox, ThePlayersKeyIsMadeOnceAndKept) {
    TempFolder data;
    // The folder arcwing is not there yet, so making the key has to make the folder too.
    const std::string path = data / "arcwing/player-key";
    std::string problem;
    const std::string key = playerKey(path, problem);
    ASSERT_EQ(key.size(), kPlayerKeyLength) << problem;
    EXPECT_EQ(readText(path), key + "\n");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(playerKey(path, problem), key) << "the same key on every start";

    TempFolder other;
    EXPECT_NE(playerKey(other / "player-key", problem), key) << "another install, another key";

    writeText(path, "short\n");
    const std::string fresh = playerKey(path, problem);
    EXPECT_EQ(fresh.size(), kPlayerKeyLength);
    EXPECT_EQ(readText(path + ".corrupt"), "short\n") << "a damaged key is set aside";
}

// Waits up to ten seconds for a condition the sender's thread brings about.
template <typename Condition>
bool eventually(Condition condition) {
    // The steady clock is not moved by changes to the system time. On running out of time the
    // function returns false, so the test fails instead of hanging. The condition runs on the
    // test's own thread while the sender works, so whatever it reads must be fit for use from two
    // threads.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(ScoreOutbox, TheSenderKeepsAGameThroughARestartUntilTheServiceIsThere) {
    TempFolder data;
    const std::string outbox = data / "outbox";
    const std::string run = data / "replays/2026-12-18_02-00-00.input";
    writeText(run, kRecording);
    // Guards requests and status, which the test and the sender's thread both use. They are
    // declared before the senders because the function below holds them by reference.
    std::mutex mutex;
    std::vector<HttpRequest> requests;
    int status = 0;
    const HttpPost post = [&](const HttpRequest& request) {
        const std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(request);
        HttpResponse response;
        response.status = status;
        // The body is the same for a status of 0 and of 202, so the status alone has to decide
        // whether the entry was taken.
        response.body = "{\"submission\":{\"id\":5,\"state\":\"queued\"}}";
        return response;
    };
    {
        ScoreSender sender("http://h", outbox, data / "player-key", post);
        sender.queue({run, 1, "ABC", 1200});
        // After one failure the next try is 30 seconds away, longer than the ten seconds waited
        // here, so the count rests at 1 and cannot slip past it between two looks.
        ASSERT_TRUE(eventually([&] { return sender.tries() == 1; }));
        sender.stop();
    }
    // The game is quit with the service unreachable: its entry waits in the outbox.
    ASSERT_EQ(outboxEntries(outbox).size(), 1u);
    const std::string key = readText(data / "player-key");
    // The first sender made the key file; the extra character is its line break.
    ASSERT_EQ(key.size(), kPlayerKeyLength + 1);

    // A game kept at the very quit is written into the outbox before the sender ends.
    {
        ScoreSender sender("http://h", outbox, "", post);
        sender.queue({run, 1, "ABD", 1200});
        sender.stop();
    }
    EXPECT_EQ(outboxEntries(outbox).size(), 1u) << "the same game is one entry";

    // The next start, with the service there: the entry is sent with the key, even though
    // its wait is not over (a look at start-up sends what is due; this one is forced by
    // rewriting its time).
    OutboxEntry entry;
    std::string problem;
    const std::string name = outboxEntries(outbox)[0];
    ASSERT_TRUE(readOutboxEntry(readText(outbox + "/" + name), entry, problem)) << problem;
    // The second queueing replaced the first one's "ABC", so the later initials are the ones kept.
    EXPECT_EQ(entry.initials, "ABD");
    entry.notBefore = 0;
    ASSERT_TRUE(writeOutboxEntry(outbox, name, entry, problem));
    {
        const std::lock_guard<std::mutex> lock(mutex);
        status = 202;
    }
    // Nothing is queued this time: the sender has to find the entry in the folder by itself.
    ScoreSender sender("http://h", outbox, data / "player-key", post);
    ASSERT_TRUE(eventually([&] { return outboxEntries(outbox).empty(); }));
    // The sender is stopped before the mutex is taken, since its thread takes the same mutex in
    // each call and stopping it with the mutex held could wait forever.
    sender.stop();
    const std::lock_guard<std::mutex> lock(mutex);
    // A lower bound, because the second sender may or may not have got a request out before it was
    // stopped.
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests.back().headers.at(0).second + "\n", key);
    EXPECT_EQ(requests.back().body, entry.recording);
}

}  // namespace
}  // namespace arcwing
