// arcwing-verifier: a worker of the score service. Claims a queued submission with a lease,
// replays its recording with the runner's verification in a child process under limits, and
// writes the verdict, which the database takes only from the holder of the current lease.
// Any number of workers may run, on any machine that reaches the database.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "limited_child.h"
#include "store.h"
#include "submission.h"

namespace arcwing {
namespace {

constexpr const char* kUsage =
    "usage: arcwing-verifier --db ADDRESS --runner PATH --data DIR [--name NAME]\n"
    "                        [--lease-seconds 60] [--wall-seconds 20] [--cpu-seconds 15]\n"
    "                        [--memory-mb 1024] [--frame-limit N] [--attempts 3]\n"
    "  ADDRESS: a PostgreSQL connection string (or the environment's ARCWING_SCORES_DB)\n"
    "  PATH: arcwing-replay; DIR: the game's pictures and sounds\n";

struct Options {
    std::string db;
    std::string runner = ARCWING_DEFAULT_RUNNER;
    std::string data = ARCWING_DEFAULT_DATA;
    std::string name;
    long leaseSeconds = 60;
    long wallSeconds = 20;
    long cpuSeconds = 15;
    long memoryMb = 1024;
    // 1,080,000 frames; the L suffix makes the multiplication run in long.
    long frameLimit = 5L * 60 * 60 * 60;
    long attempts = 3;
};

bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    const bool read = readDatabaseProgramOptions(
        argc, argv, options.db,
        [&](const std::string& option, const std::string& value) {
            long number = 0;
            // Parsed before the option is known, and ignored by those that take text. A zero, a
            // negative or a non-number fails `whole`, so `--attempts 0` falls through to the last
            // branch and is reported as a bad value.
            const bool whole = parseWholeNumberText(value, number) && number > 0;
            if (option == "--runner") {
                options.runner = value;
            } else if (option == "--data") {
                options.data = value;
            } else if (option == "--name") {
                options.name = value;
            } else if (option == "--lease-seconds" && whole) {
                options.leaseSeconds = number;
            } else if (option == "--wall-seconds" && whole) {
                options.wallSeconds = number;
            } else if (option == "--cpu-seconds" && whole) {
                options.cpuSeconds = number;
            } else if (option == "--memory-mb" && whole) {
                options.memoryMb = number;
            } else if (option == "--frame-limit" && whole) {
                options.frameLimit = number;
            } else if (option == "--attempts" && whole) {
                options.attempts = number;
            } else {
                return false;
            }
            return true;
        },
        error);
    if (!read) {
        return false;
    }
    // Checked once all pairs are read, since the two options may come in either order. Equal
    // values are refused too: the lease also has to cover fetching the recording and writing the
    // verdict.
    if (options.wallSeconds >= options.leaseSeconds) {
        error =
            "--wall-seconds must be shorter than --lease-seconds, so a verdict comes "
            "within the lease";
        return false;
    }
    if (options.name.empty()) {
        // The default name, host and process id, tells apart workers on one machine. The zeroed
        // buffer and the length less one keep the host name terminated even if it is cut.
        char host[256] = "";
        gethostname(host, sizeof host - 1);
        options.name = std::string(host) + ":" + std::to_string(getpid());
    }
    return true;
}

// The handler does nothing but set this flag, which is about all a signal handler may do. The loop
// in work() reads it between jobs, so a job under way is carried through to its verdict.
volatile std::sig_atomic_t stopping = 0;

void stop(int) {
    stopping = 1;
}

// Constructing the receiver makes the connection LISTEN on the channel. The handler is empty
// because waking up is all that is needed: claim() asks the table what there is to do. It is
// registered with its connection and must be destroyed before it.
class JobsListener : public pqxx::notification_receiver {
  public:
    explicit JobsListener(pqxx::connection_base& c) : notification_receiver(c, kJobsChannel) {}
    void operator()(const std::string&, int) override {}
};

struct Job {
    long id = 0;
    std::string recording;
    long game = 0;
    // The token drawn for this claim, not a time; writeVerdict must present it.
    long lease = 0;
};

// Gives up on jobs whose lease ran out too often (their worker died each time), then claims
// the oldest queued job no live lease holds.
bool claim(pqxx::connection& connection, const Options& options, Job& job) {
    pqxx::work w(connection);
    // With the limit at 3, three claims raise attempts to 3, and when the third lease expires the
    // job fails instead of being started again. A job never claimed has a NULL lease_until, which
    // the comparison does not match. State and verdicts change together because the table's CHECK
    // ties them.
    w.exec_params(
        "UPDATE submissions SET state = 'failed', verdicts = verdicts + 1, "
        "decided = clock_timestamp(), lease_until = NULL, reason = 'the verification was "
        "started ' || attempts || ' times and never finished' WHERE state = 'queued' AND "
        "lease_until < clock_timestamp() AND attempts >= $1",
        options.attempts);
    // SKIP LOCKED lets workers claiming at the same moment take different jobs instead of waiting
    // for the same row. Each claim draws a new token, which makes the earlier one useless: if a
    // worker's lease 7 expires and another claims the job with 8, a late verdict under 7 matches
    // no row.
    const pqxx::result claimed = w.exec_params(
        "UPDATE submissions SET lease_token = nextval('lease_tokens'), lease_owner = $1, "
        "lease_until = clock_timestamp() + make_interval(secs => $2), attempts = attempts + 1 "
        "WHERE id = (SELECT id FROM submissions WHERE state = 'queued' AND (lease_until IS NULL "
        "OR lease_until < clock_timestamp()) ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) "
        "RETURNING id, recording, game, lease_token",
        options.name, options.leaseSeconds);
    // Committed before the replay so that other workers see the lease and no row stays locked
    // meanwhile. It is also needed when nothing was claimed, to keep the jobs given up above.
    w.commit();
    if (claimed.empty()) {
        return false;
    }
    job.id = claimed[0]["id"].as<long>();
    job.recording = claimed[0]["recording"].c_str();
    job.game = claimed[0]["game"].as<long>();
    job.lease = claimed[0]["lease_token"].as<long>();
    return true;
}

// The runner's report starts with its verdict (its first field, always): a word of a-z, '-'.
std::string verdictOf(const std::string& report) {
    const std::string start = "{\"verdict\":\"";
    if (report.compare(0, start.size(), start) != 0) {
        return {};
    }
    // For a report opening with {"verdict":"too-long" the prefix is 12 characters, the closing
    // quote is found at 20, and the word is the 8 between. Without a closing quote, `end` is npos
    // and substr takes the rest, which the next test rejects.
    const std::size_t end = report.find('"', start.size());
    const std::string word = report.substr(start.size(), end - start.size());
    const bool plain = end != std::string::npos && !word.empty() &&
                       word.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") == std::string::npos;
    return plain ? word : std::string();
}

// Verifies one job; returns the state and reason to write and the runner's report (JSON,
// or empty).
struct Outcome {
    std::string state;
    std::string reason;
    std::string report;
};

// A replay that goes wrong becomes a "failed" outcome, which is final for the submission. Trouble
// on this machine, such as an unwritable file or a missing runner, throws instead: no verdict is
// written, and the job can be claimed again once its lease expires.
Outcome verify(pqxx::connection& connection, const Options& options, const Job& job,
               const std::string& folder) {
    std::string body;
    {
        pqxx::work w(connection);
        // exec_params1 insists on exactly one row; the foreign key from submissions to recordings
        // keeps that row in place.
        body = pqxx::binarystring(w.exec_params1("SELECT body FROM recordings WHERE sha256 = $1",
                                                 job.recording)[0])
                   .str();
        w.commit();
    }
    const std::string path = folder + "/" + job.recording + ".input";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << body;
        // Flushing here brings out a full disk while it can still be reported; the end of the
        // block then closes the file before the runner opens it.
        if (!out.flush()) {
            throw std::runtime_error("cannot write " + path);
        }
    }
    ChildLimits limits;
    limits.cpuSeconds = options.cpuSeconds;
    limits.wallMilliseconds = options.wallSeconds * 1000;
#ifndef ARCWING_SANITIZED
    // Megabytes to bytes: 1024 << 20 is 1,073,741,824. Sanitizers reserve far more address space
    // than that, so their builds leave this limit unset.
    limits.memoryBytes = options.memoryMb << 20;
#endif
    const ChildOutcome ran = runLimited({options.runner, "--verify", path, "--data", options.data,
                                         "--frame-limit", std::to_string(options.frameLimit)},
                                        limits);
    // Removed before the outcome is looked at, so the throw below leaves nothing behind in the
    // folder.
    unlink(path.c_str());
    Outcome outcome;
    const std::string verdict = verdictOf(ran.output);
    // A report counts only after a normal exit with status 0 or 4, with a readable verdict and
    // uncut output; cut JSON would fail the jsonb cast in writeVerdict.
    const bool reported = ran.ending == ChildOutcome::Ending::Exited &&
                          (ran.status == 0 || ran.status == 4) && !verdict.empty() &&
                          !ran.outputCut;
    if (ran.ending == ChildOutcome::Ending::CannotStart) {
        throw std::runtime_error("cannot start the runner " + options.runner);
    }
    if (!reported) {
        outcome.state = "failed";
        outcome.reason = "the replay did not finish: " + ran.describe();
        return outcome;
    }
    // The runner's word becomes the state as it stands, and the table's CHECK lists the words it
    // accepts, so a new verdict word has to be added to the schema too.
    outcome.state = verdict;
    outcome.report = ran.output;
    return outcome;
}

// Writes the verdict if this worker still holds the job's lease; false when it does not
// (its lease ran out and the job went to another worker, or already has its verdict).
bool writeVerdict(pqxx::connection& connection, const Job& job, const Outcome& outcome) {
    // The lease is tested in the same statement that writes, so it cannot change hands in between.
    // Games count from 1 and JSON arrays from 0, so game 2 reads element 1. A missing game gives
    // NULL, which IS DISTINCT FROM counts as different where <> would not: a claim of 5000 is
    // forged by a replayed 4800 and by no score at all.
    pqxx::work w(connection);
    // The chosen game must be the one the submission claimed: a verified run whose replay
    // holds fewer games cannot be.
    const pqxx::result done = w.exec_params(
        "UPDATE submissions SET verdicts = verdicts + 1, decided = clock_timestamp(), "
        "lease_until = NULL, report = nullif($3, '')::jsonb, "
        "state = CASE WHEN $4 = 'verified' AND (nullif($3, '')::jsonb -> 'games' -> (game - 1) "
        "->> 'score')::bigint IS DISTINCT FROM claimed_score THEN 'forged' ELSE $4 END, "
        "reason = CASE WHEN $4 = 'verified' AND (nullif($3, '')::jsonb -> 'games' -> (game - 1) "
        "->> 'score')::bigint IS DISTINCT FROM claimed_score THEN 'the replay does not reach "
        "the claimed score' WHEN $3 = '' THEN $5 ELSE nullif($3, '')::jsonb ->> 'reason' END "
        "WHERE id = $1 AND lease_token = $2 AND state = 'queued' AND "
        "lease_until > clock_timestamp() RETURNING id",
        job.id, job.lease, outcome.report, outcome.state, outcome.reason);
    w.commit();
    // RETURNING gives one row if the verdict was written and none if the lease no longer held.
    return !done.empty();
}

std::string privateFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/arcwing-verifier-XXXXXX";
    // mkdtemp opens the folder to its owner alone and puts the final name in `folder` itself.
    if (mkdtemp(folder.data()) == nullptr) {
        throw std::runtime_error(std::string("cannot make a temporary folder: ") +
                                 std::strerror(errno));
    }
    return folder;
}

int work(const Options& options) {
    const std::string folder = privateFolder();
    std::unique_ptr<pqxx::connection> connection;
    // Declared after the connection so that it is destroyed first; the resets below keep the same
    // order.
    std::unique_ptr<JobsListener> listener;
    int status = 0;
    while (!stopping) {
        try {
            if (!connection || !connection->is_open()) {
                listener.reset();
                connection = connectPatiently(options.db, 60);
                listener = std::make_unique<JobsListener>(*connection);
            }
            Job job;
            if (!claim(*connection, options, job)) {
                // Waits at most a second. The limit matters because an expiring lease sends no
                // notification, and because the stop flag has to be looked at even when no jobs
                // come.
                connection->await_notification(1, 0);
                continue;
            }
            const Outcome outcome = verify(*connection, options, job, folder);
            if (!writeVerdict(*connection, job, outcome)) {
                std::cerr << "arcwing-verifier: " << options.name << ": submission " << job.id
                          << ": the lease ran out before the verdict; it is not written\n";
            }
        } catch (const pqxx::broken_connection&) {
            std::cerr << "arcwing-verifier: " << options.name
                      << ": the database went away; connecting again\n";
            // The job in hand is dropped without a verdict; its lease expires and some worker
            // claims it again.
            listener.reset();
            connection.reset();
        } catch (const pqxx::sql_error& e) {
            // A restarting server ends sessions with errors of its own; start afresh.
            std::cerr << "arcwing-verifier: " << options.name << ": " << e.what() << "\n";
            listener.reset();
            connection.reset();
            // Keeps an error that returns at once from turning the loop into a rush of
            // reconnections.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        } catch (const std::exception& e) {
            std::cerr << "arcwing-verifier: " << options.name << ": " << e.what() << "\n";
            // Other exceptions end the worker with status 1, as trouble such as a runner that
            // cannot start would meet the next job too.
            status = 1;
            break;
        }
    }
    // rmdir takes only an empty folder, which is why verify() unlinks each recording after its
    // run.
    rmdir(folder.c_str());
    return status;
}

}  // namespace
}  // namespace arcwing

int main(int argc, char** argv) {
    using namespace arcwing;
    Options options;
    std::string problem;
    if (!parseOptions(argc, argv, options, problem)) {
        std::cerr << "arcwing-verifier: " << problem << "\n" << kUsage;
        return 2;
    }
    // The braces zero the flags, so SA_RESTART is off and a signal can interrupt a blocking call.
    // A signal during start-up is kept in the flag, and work() then claims nothing.
    struct sigaction action {};
    action.sa_handler = stop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    try {
        // This connection serves only the schema and closes with the block; work() opens its own.
        auto connection = connectPatiently(options.db, 30);
        prepareSchema(*connection);
    } catch (const std::exception& e) {
        std::cerr << "arcwing-verifier: the database: " << e.what() << "\n";
        return 1;
    }
    return work(options);
}
