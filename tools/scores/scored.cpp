// arcwing-scored: the score service. Takes submitted runs, keeps them in PostgreSQL and queues
// them for the workers (arcwing-verifier), answers what became of each, and serves the public
// table of the runs whose replay reached their claimed score.
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "os/os.h"
#include "store.h"
#include "submission.h"

namespace arcwing {
namespace {

constexpr const char* kUsage =
    "usage: arcwing-scored --db ADDRESS [--listen 127.0.0.1] [--port N] [--port-file FILE]\n"
    "                      [--site DIR] [--body-limit BYTES] [--per-minute N]\n"
    "  ADDRESS: a PostgreSQL connection string (or the environment's ARCWING_SCORES_DB)\n"
    "  --port 0 (the default) takes a free port; --port-file writes the one taken\n"
    "  --site DIR serves the game's page from DIR beside the API\n"
    "  --body-limit: the largest recording taken, 4194304 bytes by default\n"
    "  --per-minute: submissions taken from one address or one player key a minute (30)\n";

struct Options {
    std::string db;
    std::string host = "127.0.0.1";
    int port = 0;
    std::string portFile;
    std::string site;
    std::size_t bodyLimit = 4u << 20;
    long perMinute = 30;
};

bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    // The callback answers true for an option it took and false for one it does not know or whose
    // value does not fit, so a --port of 70000 and an unknown name are refused in the same way.
    return readDatabaseProgramOptions(
        argc, argv, options.db,
        [&](const std::string& option, const std::string& value) {
            long number = 0;
            // Parsed for every option, though only the numeric ones look at the result. A value
            // that is not a number makes their conditions fail and falls through to the refusal.
            const bool whole = parseWholeNumberText(value, number);
            if (option == "--listen") {
                options.host = value;
            } else if (option == "--port-file") {
                options.portFile = value;
            } else if (option == "--site") {
                options.site = value;
            } else if (option == "--port" && whole && number < 65536) {
                options.port = static_cast<int>(number);
            } else if (option == "--body-limit" && whole && number > 0) {
                options.bodyLimit = static_cast<std::size_t>(number);
            } else if (option == "--per-minute" && whole && number > 0) {
                options.perMinute = number;
            } else {
                return false;
            }
            return true;
        },
        error);
}

// One connection per server thread, opened again after PostgreSQL went away.
class Database {
  public:
    explicit Database(std::string address) : address_(std::move(address)) {}

    // Runs the work in a transaction; a connection found broken is opened again and the
    // work run once more (it has not happened: the transaction did not commit).
    template <typename Work>
    void run(Work&& work) {
        // These belong to the thread and not to the Database object, hence the comparison with
        // address_ below. As run is a template, each type of work has its own pair: a thread that
        // has served both the table and a submission holds a connection for each.
        thread_local std::unique_ptr<pqxx::connection> connection;
        thread_local std::string connectedTo;
        for (int attempt = 0;; ++attempt) {
            // is_open can still be true for a connection the server has dropped. That shows only
            // when it is used, and the pqxx::failure branch below deals with it.
            if (!connection || !connection->is_open() || connectedTo != address_) {
                connection = connectPatiently(address_, 10);
                connectedTo = address_;
            }
            try {
                pqxx::work transaction(*connection);
                // The work may run twice, so it must leave nothing behind outside the transaction
                // that a second run would not overwrite. It fills in the response before the
                // commit; if the commit fails for good, the exception reaches the server's
                // handler, which replaces that response with a 503.
                work(transaction);
                transaction.commit();
                return;
            } catch (const pqxx::in_doubt_error&) {
                connection.reset();  // it may have committed: not to be run again
                throw;
            } catch (const pqxx::failure&) {
                // A server restarted under an open connection ends it with an error of its
                // own: the connection is opened again and the work run once more (its
                // transaction did not commit; a second failure is the answer).
                connection.reset();
                // Attempt 0 goes round the loop with a new connection and attempt 1 gives up. An
                // SQL error is a pqxx::failure as well, so a faulty statement also runs twice
                // before it is reported.
                if (attempt >= 1) {
                    throw;
                }
            }
        }
    }

  private:
    std::string address_;
};

void json(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body + "\n", "application/json");
}

void error(httplib::Response& res, int status, const std::string& what) {
    json(res, status, "{\"error\":" + jsonQuoted(what) + "}");
}

// Expects a row selected with kSubmissionColumns, as the fields are looked up by name. A null in a
// numeric column would throw in as<long>.
std::string submissionJson(const pqxx::row& row) {
    std::ostringstream out;
    out << "{\"id\":" << row["id"].as<long>() << ",\"state\":" << jsonQuoted(row["state"].c_str())
        << ",\"reason\":" << jsonQuoted(row["reason"].c_str())
        << ",\"game\":" << row["game"].as<long>()
        << ",\"initials\":" << jsonQuoted(row["initials"].c_str())
        << ",\"score\":" << row["claimed_score"].as<long>()
        << ",\"recording\":" << jsonQuoted(row["recording"].c_str()) << "}";
    return out.str();
}

// Shared by the lookups and the insert's RETURNING, so that submissionJson can read the row from
// any of them. A field added there has to be added here.
constexpr const char* kSubmissionColumns =
    "id, state, reason, game, initials, claimed_score, recording";

// A player's key: long enough not to be guessed, and only characters that cannot surprise.
bool validPlayerKey(const std::string& key) {
    if (key.size() < 16 || key.size() > 128) {
        return false;
    }
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (const char c : key) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') {
            return false;
        }
    }
    return true;
}

// Checks run from cheap to costly: the parameters, the key, then the recording itself, and the
// database is touched only when all of them pass. Inside the transaction the order is duplicate,
// rate limit, insert. A return from the lambda does not roll back; run commits whatever was done
// up to then.
void submit(Database& db, const Options& options, const httplib::Request& req,
            httplib::Response& res) {
    long game = 0;
    // A missing parameter arrives as an empty string, so it is answered like a malformed one.
    if (!parseWholeNumberText(req.get_param_value("game"), game) || game < 1) {
        return error(res, 400, "game=N (from 1) names the game of the recording to enter");
    }
    const std::string initials = req.get_param_value("initials");
    if (!validInitials(initials)) {
        return error(res, 400, "initials are one to three of A-Z, 0-9, '.' and '-'");
    }
    const std::string key = req.get_header_value("X-Arcwing-Player");
    // The key is optional: without the header the submission has no player, and only the limit by
    // address applies to it.
    if (!key.empty() && !validPlayerKey(key)) {
        return error(res, 400, "the player key is 16 to 128 letters, digits, '-' or '_'");
    }
    const SubmissionCheck check =
        checkSubmission(req.body, static_cast<int>(game), ARCWING_VERSION);
    if (!check.ok()) {
        return error(res, check.httpStatus, check.error);
    }
    // The hash of the exact bytes identifies the recording, so a change of one byte makes it a
    // different one. The player key is hashed as well, and only its hash goes into the database.
    const std::string hash = sha256Hex(req.body);
    const std::string player = key.empty() ? std::string() : sha256Hex(key);
    db.run([&](pqxx::work& w) {
        // A submission is identified by recording and game together, so one recording can be
        // entered once for each of its games. This comes before the rate limit, so sending a known
        // run again gets its present state even from an address that is over the limit.
        const pqxx::result existing =
            w.exec_params(std::string("SELECT ") + kSubmissionColumns +
                              " FROM submissions WHERE recording = $1 AND game = $2",
                          hash, game);
        if (!existing.empty()) {
            return json(res, 200,
                        "{\"duplicate\":true,\"submission\":" + submissionJson(existing[0]) + "}");
        }
        const long byAddress = w.exec_params1(
                                    "SELECT count(*) FROM submissions WHERE address = $1 AND "
                                    "submitted > clock_timestamp() - interval '1 minute'",
                                    req.remote_addr)[0]
                                   .as<long>();
        // With no key the count stays 0 and the query is skipped; since perMinute is at least 1,
        // the player limit cannot then apply.
        const long byPlayer = player.empty()
                                  ? 0
                                  : w.exec_params1(
                                         "SELECT count(*) FROM submissions WHERE player = $1 "
                                         "AND submitted > clock_timestamp() - interval '1 "
                                         "minute'",
                                         player)[0]
                                        .as<long>();
        // The counts cover rows already stored, so with perMinute 30 the thirtieth submission
        // within a minute is taken and the next one gets the 429.
        if (byAddress >= options.perMinute || byPlayer >= options.perMinute) {
            res.set_header("Retry-After", "60");
            return error(
                res, 429,
                "too many submissions from this " +
                    std::string(byAddress >= options.perMinute ? "address" : "player key") +
                    " in the last minute");
        }
        // The recording goes in before the submission that refers to it by hash. It may be there
        // already from another game of the same run, and then the stored row is kept.
        w.exec_params(
            "INSERT INTO recordings (sha256, body, version) VALUES ($1, $2, $3) "
            "ON CONFLICT DO NOTHING",
            hash, pqxx::binarystring(req.body), check.claims.version);
        if (!player.empty()) {
            w.exec_params("INSERT INTO players (key_hash) VALUES ($1) ON CONFLICT DO NOTHING",
                          player);
        }
        // A run made by another version of the game cannot be replayed here: it is kept,
        // and says so, without a job.
        const std::string state = check.knownVersion ? "queued" : "unverifiable";
        const std::string reason = check.knownVersion ? std::string()
                                   : check.claims.version.empty()
                                       ? std::string("the recording names no version of the game")
                                       : "made by version " + check.claims.version +
                                             " of the game; this service " + "verifies version " +
                                             ARCWING_VERSION;
        // A queued row starts with 0 verdicts and no decided time. An unverifiable one is final at
        // once, with 1 verdict and the present time. An empty player becomes null through nullif.
        const pqxx::result made = w.exec_params(
            std::string("INSERT INTO submissions (recording, game, initials, player, address, "
                        "claimed_score, claimed_began, claimed_ended, state, reason, verdicts, "
                        "decided) VALUES ($1, $2, $3, nullif($4, ''), $5, $6, $7, $8, $9, $10, "
                        "CASE WHEN $9 = 'queued' THEN 0 ELSE 1 END, CASE WHEN $9 = 'queued' "
                        "THEN NULL ELSE clock_timestamp() END) ON CONFLICT DO NOTHING "
                        "RETURNING ") +
                kSubmissionColumns,
            hash, game, initials, player, req.remote_addr, check.ended.score, check.began.frame,
            check.ended.frame, state, reason);
        // No row comes back when the insert met a conflict. PostgreSQL waits there for the other
        // transaction to finish, and at its default isolation level the next statement sees what
        // that one committed, so the select finds the row.
        if (made.empty()) {
            // The same run came in beside this one, in another transaction.
            const pqxx::row other =
                w.exec_params1(std::string("SELECT ") + kSubmissionColumns +
                                   " FROM submissions WHERE recording = $1 AND game = $2",
                               hash, game);
            return json(res, 200,
                        "{\"duplicate\":true,\"submission\":" + submissionJson(other) + "}");
        }
        // PostgreSQL delivers a NOTIFY only when the transaction commits, so a listener that wakes
        // up can already see the queued row.
        if (check.knownVersion) {
            w.exec(std::string("NOTIFY ") + kJobsChannel);
        }
        // 202 says that the verdict is still to come; 200 means that the answer is already final.
        json(res, check.knownVersion ? 202 : 200,
             "{\"duplicate\":false,\"submission\":" + submissionJson(made[0]) + "}");
    });
}

void submission(Database& db, const httplib::Request& req, httplib::Response& res) {
    long id = 0;
    // The route lets through digits only, but any number of them, so a number that cannot be
    // parsed is answered as an unknown id.
    if (!parseWholeNumberText(req.matches[1].str(), id)) {
        return error(res, 404, "no such submission");
    }
    db.run([&](pqxx::work& w) {
        const pqxx::result found = w.exec_params(
            std::string("SELECT ") + kSubmissionColumns + " FROM submissions WHERE id = $1", id);
        if (found.empty()) {
            return error(res, 404, "no such submission");
        }
        json(res, 200, submissionJson(found[0]));
    });
}

// Used by both the JSON and the HTML table, which therefore show the same rows. The query has no
// ORDER BY: ranks follow the order in which score_table yields its rows.
constexpr const char* kTableQuery =
    "SELECT id, initials, player, score, recording, game, "
    "to_char(decided AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS') AS decided "
    "FROM score_table LIMIT 100";

void tableJson(Database& db, httplib::Response& res) {
    db.run([&](pqxx::work& w) {
        std::ostringstream out;
        out << "{\"label\":\"replay-verified\",\"version\":" << jsonQuoted(ARCWING_VERSION)
            << ",\"rows\":[";
        // The rank doubles as the test for the comma: it is 0 only before the first row. Equal
        // scores still get different ranks, and an empty table gives an empty rows list.
        int rank = 0;
        for (const pqxx::row& row : w.exec(kTableQuery)) {
            out << (rank > 0 ? "," : "");
            ++rank;
            out << "{\"rank\":" << rank << ",\"id\":" << row["id"].as<long>()
                << ",\"initials\":" << jsonQuoted(row["initials"].c_str())
                << ",\"player\":" << jsonQuoted(row["player"].c_str())
                << ",\"score\":" << row["score"].as<long>()
                << ",\"game\":" << row["game"].as<long>()
                << ",\"recording\":" << jsonQuoted(row["recording"].c_str())
                << ",\"verified\":" << jsonQuoted(row["decided"].c_str()) << "}";
        }
        out << "]}";
        json(res, 200, out.str());
    });
}

void tableHtml(Database& db, httplib::Response& res) {
    db.run([&](pqxx::work& w) {
        std::ostringstream out;
        out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
               "<title>Arcwing scores</title></head><body>\n<h1>Arcwing scores</h1>\n"
               "<p>Every run here was replayed by the service from its recorded button events "
               "and reached its score: replay-verified. A replay proves that the inputs make "
               "the score, not who pressed them.</p>\n<table>\n<tr><th>Rank</th><th>Initials"
               "</th><th>Player</th><th>Score</th><th>Verified</th><th>Run</th></tr>\n";
        int rank = 0;
        for (const pqxx::row& row : w.exec(kTableQuery)) {
            const std::string recording = row["recording"].c_str();
            // Text columns go through htmlEscaped before they enter the page; the numbers are
            // written from long values and need no escaping.
            out << "<tr><td>" << ++rank << "</td><td>" << htmlEscaped(row["initials"].c_str())
                << "</td><td>" << htmlEscaped(row["player"].c_str()) << "</td><td>"
                << row["score"].as<long>() << "</td><td>replay-verified "
                << htmlEscaped(row["decided"].c_str()) << "</td><td><a href=\"/api/recordings/"
                << htmlEscaped(recording) << "\">game " << row["game"].as<long>()
                << "</a></td></tr>\n";
        }
        out << "</table>\n</body></html>\n";
        res.set_content(out.str(), "text/html; charset=utf-8");
    });
}

void recording(Database& db, const httplib::Request& req, httplib::Response& res) {
    const std::string hash = req.matches[1].str();
    db.run([&](pqxx::work& w) {
        // Only runs that entered the table are given out.
        const pqxx::result found = w.exec_params(
            "SELECT body FROM recordings r WHERE sha256 = $1 AND EXISTS (SELECT 1 FROM "
            "submissions s WHERE s.recording = r.sha256 AND s.state = 'verified')",
            hash);
        if (found.empty()) {
            return error(res, 404, "no verified run has that recording");
        }
        res.set_content(pqxx::binarystring(found[0][0]).str(), "text/plain; charset=utf-8");
        // The address contains the hash of the content, so what it returns cannot change and may
        // be cached for a year (31536000 seconds). The header is set on success only: a 404 may
        // turn into a recording once its run is verified.
        res.set_header("Cache-Control", "public, max-age=31536000, immutable");
    });
}

// Ends the server on SIGTERM or SIGINT (the signals are waited for on a thread of their own).
void stopOnSignal(httplib::Server& server) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // Threads inherit the signal mask, so this has to happen before the server starts its own.
    // Otherwise a signal could reach a thread that does not block it and end the process without
    // server.stop().
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // The thread is detached and holds a reference to the server, which is a local of main and
    // must live until the process ends.
    std::thread([&server, signals] {
        int which = 0;
        sigwait(&signals, &which);
        server.stop();
    }).detach();
}

bool writePortFile(const std::string& path, int port) {
    std::string error;
    return replaceFile(path, std::to_string(port) + "\n", error);
}

}  // namespace
}  // namespace arcwing

int main(int argc, char** argv) {
    using namespace arcwing;
    Options options;
    std::string problem;
    // Exit status 2 stands for a bad command line, 1 for a failure in starting or serving.
    if (!parseOptions(argc, argv, options, problem)) {
        std::cerr << "arcwing-scored: " << problem << "\n" << kUsage;
        return 2;
    }
    try {
        // The schema is prepared before the server binds its port, so no request meets a database
        // without its tables. This connection is closed at the end of the block; requests open
        // their own through Database.
        auto connection = connectPatiently(options.db, 30);
        prepareSchema(*connection);
    } catch (const std::exception& e) {
        std::cerr << "arcwing-scored: the database: " << e.what() << "\n";
        return 1;
    }
    Database db(options.db);
    httplib::Server server;
    server.set_payload_max_length(options.bodyLimit);
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr failure) {
            std::string what = "unknown";
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            // The details go to the log only. Whatever a handler threw, the client gets the same
            // 503 with a fixed text.
            std::cerr << "arcwing-scored: " << what << "\n";
            error(res, 503, "the score service cannot reach its database; try again");
        });
    // Errors raised before a handler runs (a body over the limit) say what went wrong too. A
    // form-encoded body has a much smaller limit of the library's: recordings are sent as
    // text/plain.
    server.set_error_handler([&options](const httplib::Request&, httplib::Response& res) {
        if (res.status == 413) {
            error(res, 413,
                  "the body is over the limit of " + std::to_string(options.bodyLimit) +
                      " bytes (send the recording as text/plain)");
        } else if (res.body.empty()) {
            // Errors answered by the handlers pass through here too, but they already carry a JSON
            // body and are left alone. This fills in the bare ones, such as the 404 for an unknown
            // path.
            error(res, res.status, "HTTP status " + std::to_string(res.status));
        }
    });
    server.Post("/api/submissions", [&](const httplib::Request& req, httplib::Response& res) {
        submit(db, options, req, res);
    });
    server.Get(
        R"(/api/submissions/(\d+))",
        [&](const httplib::Request& req, httplib::Response& res) { submission(db, req, res); });
    server.Get("/api/table",
               [&](const httplib::Request&, httplib::Response& res) { tableJson(db, res); });
    server.Get("/table",
               [&](const httplib::Request&, httplib::Response& res) { tableHtml(db, res); });
    server.Get(
        R"(/api/recordings/([0-9a-f]{64}))",
        [&](const httplib::Request& req, httplib::Response& res) { recording(db, req, res); });
    server.Get("/api/health", [&](const httplib::Request&, httplib::Response& res) {
        // A failure here throws and becomes the 503 of the exception handler, so ok is reported
        // only after a round trip to the database.
        db.run([&](pqxx::work& w) { w.exec("SELECT 1"); });
        json(res, 200, "{\"ok\":true,\"version\":" + jsonQuoted(ARCWING_VERSION) + "}");
    });
    if (!options.site.empty() && !server.set_mount_point("/", options.site)) {
        std::cerr << "arcwing-scored: no page to serve in " << options.site << "\n";
        return 1;
    }
    // Both ways end in one number: the port taken, or -1 when binding failed. A --port of 8080
    // gives 8080 or -1, and 0 gives whichever free port the system chose.
    const int port = options.port == 0
                         ? server.bind_to_any_port(options.host)
                         : (server.bind_to_port(options.host, options.port) ? options.port : -1);
    if (port <= 0) {
        std::cerr << "arcwing-scored: cannot listen on " << options.host << "\n";
        return 1;
    }
    // Written after the port is bound, so a program that waits for the file finds a port that
    // already belongs to this service.
    if (!options.portFile.empty() && !writePortFile(options.portFile, port)) {
        std::cerr << "arcwing-scored: cannot write " << options.portFile << "\n";
        return 1;
    }
    std::cerr << "arcwing-scored: listening on http://" << options.host << ":" << port << "\n";
    stopOnSignal(server);
    // Blocks until the signal thread calls server.stop(), then turns the server's result into the
    // exit status.
    return server.listen_after_bind() ? 0 : 1;
}
