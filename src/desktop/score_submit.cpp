// Sending games to the score service from the desktop program.
#include "desktop/score_submit.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <thread>

#include "arcade/player_paths.h"
#include "arcade/score_table.h"
#include "record/claims.h"

namespace arcwing {
namespace {

// The longest --submit waits for a game's verdict once the service has it.
constexpr int kVerdictWaitSeconds = 180;

// `game` counts from 1 within the recording. The dots stand in for initials when the local table
// has no entry for the game.
struct GameToSend {
    int game = 0;
    std::string initials = "...";
    long score = 0;
};

// The games of the run the local table holds, by the frame each began on.
std::vector<GameToSend> gamesInTable(const std::string& path, const RunClaims& claims) {
    // Filled in the order of the table's entries, not in the order the games were played.
    std::vector<GameToSend> games;
    const ScoreLoad table = loadScoreTable(scoresPath(), ScoreAccess::ReadOnly);
    for (const ScoreEntry& entry : table.table.entries()) {
        // The table names a run without its folder, so the path is cut down the same way before
        // comparing.
        if (entry.run != baseName(path)) {
            continue;
        }
        // A table entry holds the frame its game began on, not the game's number, so the number is
        // found by counting Begins marks. With games beginning at frames 100 and 900, an entry for
        // frame 900 is game 2.
        int game = 0;
        for (const GameMark& mark : claims.marks) {
            if (mark.kind != MarkKind::Begins) {
                continue;
            }
            ++game;
            if (mark.frame == entry.gameFrame) {
                games.push_back({game, entry.initials, entry.score});
            }
        }
    }
    return games;
}

// Asks the service what became of a submission until it is decided or the wait is over.
std::string awaitVerdict(const std::string& address, long id, std::string& reason) {
    // The steady clock keeps the wait its full length when the system's time is changed. The
    // deadline is checked between requests, so a slow one can run past it.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(kVerdictWaitSeconds);
    std::string state = "queued";
    while (std::chrono::steady_clock::now() < deadline) {
        HttpRequest request;
        request.url = address + "/api/submissions/" + std::to_string(id);
        const HttpResponse response = httpRequest(request);
        // Another status is not an answer: the state stays as it was and the question is asked
        // again after half a second, so a brief loss of the network does not end the wait.
        if (response.status == 200) {
            state = jsonField(response.body, "state");
            reason = jsonField(response.body, "reason");
            if (state != "queued") {
                return state;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    // Reached only with the state still "queued"; this replaces the reason from the last answer,
    // if there was one.
    reason = "no verdict within " + std::to_string(kVerdictWaitSeconds) + " s";
    return state;
}

}  // namespace

// The command line wins over the settings file. An empty result has two meanings: with `problem`
// set the address given was bad, with `problem` untouched no service is named at all.
std::string chosenScoreService(const CommandLine& line, const StartingSettings& start,
                               std::string& problem) {
    if (line.scoresService.empty()) {
        return start.settings.scoresService;
    }
    std::string address;
    if (!readServiceAddress(line.scoresService, address, problem)) {
        // readServiceAddress leaves its complaint in `problem`; the option and its value are put
        // in front of it.
        problem = "--service \"" + line.scoresService + "\" " + problem;
        return {};
    }
    return address;
}

// Null means that nothing is sent, either because no service is named or because there is no
// folder to keep waiting games in.
std::unique_ptr<ScoreSender> startScoreSender(const std::string& service, ArcadeSession& session) {
    if (service.empty() || outboxDirectory().empty()) {
        return nullptr;
    }
    auto sender =
        std::make_unique<ScoreSender>(service, outboxDirectory(), playerKeyPath(), httpRequest);
    // The callback holds a plain pointer and does not own the sender. The caller must keep the
    // returned object alive for as long as the session can report a kept score.
    ScoreSender* to = sender.get();
    session.onScoreKept([to](const KeptScore& kept) {
        to->queue(KeptGame{kept.recordingPath, kept.game, kept.initials, kept.score});
    });
    return sender;
}

// The exit status is 2 when no usable service is named, 0 when every game sent was verified, and 1
// otherwise. Problems with the file, the table or the outbox folder stop the run; a problem with
// one game only skips that game.
int submitRecordedRun(const CommandLine& line, const StartingSettings& start) {
    std::string problem;
    const std::string address = chosenScoreService(line, start, problem);
    if (address.empty()) {
        // A problem here means a bad --service address; otherwise none was named. The joined
        // string is a temporary that lives until fprintf returns, so its c_str() is valid for the
        // call.
        std::fprintf(stderr, "arcwing: %s\n",
                     !problem.empty() ? problem.c_str()
                                      : ("no score service is named: give one with --service "
                                         "URL, or in the settings file (" +
                                         start.path + "), as [scores] service = http://host:port")
                                            .c_str());
        return 2;
    }
    const std::string path = line.submitPath;
    std::string text;
    // The limit is 8 × 1,048,576 = 8,388,608.
    switch (readWholeFile(path, text, problem, 8u << 20)) {
        case ReadOutcome::Read:
            break;
        case ReadOutcome::Missing:
            std::fprintf(stderr, "arcwing: %s: no such file\n", path.c_str());
            return 1;
        case ReadOutcome::TooLarge:
            std::fprintf(stderr, "arcwing: %s: larger than any recording\n", path.c_str());
            return 1;
        case ReadOutcome::Failed:
            std::fprintf(stderr, "arcwing: %s: %s\n", path.c_str(), problem.c_str());
            return 1;
    }
    std::istringstream in(text);
    const RunClaims claims = readClaims(in);
    std::vector<GameToSend> games;
    const std::vector<GameToSend> inTable = gamesInTable(path, claims);
    // Without --game, every game of this recording found in the local table is sent.
    if (line.submitGames.empty()) {
        games = inTable;
        if (games.empty()) {
            std::fprintf(stderr,
                         "arcwing: no game of %s is in the table of high scores (%s); name one "
                         "with --game N\n",
                         path.c_str(), scoresPath().c_str());
            return 1;
        }
    } else {
        // Games asked for by number need not be in the table; one that is takes its initials from
        // there, another goes with the dots. The order of the command line is kept.
        for (const int game : line.submitGames) {
            GameToSend send{game, "...", 0};
            for (const GameToSend& kept : inTable) {
                if (kept.game == game) {
                    send = kept;
                }
            }
            games.push_back(send);
        }
    }
    const std::string outbox = outboxDirectory();
    if (outbox.empty()) {
        std::fprintf(stderr, "arcwing: no folder for the player's data (HOME is not set)\n");
        return 1;
    }
    // A missing key is only a warning: the games are still sent, with the key left empty.
    const std::string key = playerKey(playerKeyPath(), problem);
    if (key.empty()) {
        std::fprintf(stderr, "arcwing: warning: no player key (%s): sent without one\n",
                     problem.c_str());
    }
    bool allVerified = true;
    for (const GameToSend& game : games) {
        OutboxEntry entry;
        entry.game = game.game;
        entry.initials = game.initials;
        entry.run = baseName(path);
        std::string whole;
        // A game that cannot be taken from the recording makes the exit status 1, but the ones
        // after it are still tried.
        if (!recordingWithGame(text, game.game, whole, problem)) {
            std::fprintf(stderr, "arcwing: %s: %s\n", path.c_str(), problem.c_str());
            allVerified = false;
            continue;
        }
        GameMark began, ended;
        std::istringstream claimed(whole);
        claimedGame(readClaims(claimed), game.game, began, ended);
        // The score comes from the marks in the very text being sent, not from the local table, so
        // it is also right for a game the table does not hold.
        entry.score = ended.score;
        entry.recording = std::move(whole);
        // Through the outbox, as the game sends: a game the service does not take now waits
        // there, and the game sends it when it next runs.
        const std::string name = outboxEntryName(path, game.game);
        if (!writeOutboxEntry(outbox, name, entry, problem)) {
            std::fprintf(stderr, "arcwing: %s\n", problem.c_str());
            allVerified = false;
            continue;
        }
        const Delivery d = deliverOutboxEntry(outbox, name, address, key, httpRequest,
                                              static_cast<long long>(std::time(nullptr)), true);
        // Only a game the service took has a submission number to ask about. The message about
        // waiting is printed for Later alone.
        if (d.outcome != Delivery::Outcome::Taken) {
            std::fprintf(stderr, "arcwing: %s\n", d.message.c_str());
            if (d.outcome == Delivery::Outcome::Later) {
                std::fprintf(stderr,
                             "arcwing: it waits in %s; the game sends it when it next runs "
                             "with the service named\n",
                             outbox.c_str());
            }
            allVerified = false;
            continue;
        }
        std::string reason;
        const std::string state = awaitVerdict(address, d.submission, reason);
        // The colon appears only with a reason: "game 2 (ABC, 12000): verified (submission 17)".
        std::printf("game %d (%s, %ld): %s%s%s (submission %ld)\n", game.game,
                    entry.initials.c_str(), entry.score, state.c_str(), reason.empty() ? "" : ": ",
                    reason.c_str(), d.submission);
        // Shows this verdict at once even when the output is piped, as the next game may wait up
        // to three minutes for its own.
        std::fflush(stdout);
        // Any other state counts as a failure, including a game still "queued" when the wait ran
        // out.
        allVerified = allVerified && state == "verified";
    }
    return allVerified ? 0 : 1;
}

}  // namespace arcwing
