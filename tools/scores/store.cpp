// The database's tables and patient connections.
#include "store.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace arcwing {
namespace {

// Recordings are kept once, by the SHA-256 of their bytes. A submission names one game of a
// recording; it is queued until a worker holding its lease writes the one verdict it will
// ever get (`verdicts` counts them, and may not pass 1). The public table is a view of the
// verified submissions.
constexpr const char* kSchema = R"sql(
SELECT pg_advisory_xact_lock(28028);
CREATE TABLE IF NOT EXISTS recordings (
    sha256   text PRIMARY KEY CHECK (sha256 ~ '^[0-9a-f]{64}$'),
    body     bytea NOT NULL,
    version  text NOT NULL,
    received timestamptz NOT NULL DEFAULT clock_timestamp());
CREATE TABLE IF NOT EXISTS players (
    key_hash   text PRIMARY KEY,  -- SHA-256 of the player's key: the key itself is never kept
    first_seen timestamptz NOT NULL DEFAULT clock_timestamp());
CREATE TABLE IF NOT EXISTS submissions (
    id            bigserial PRIMARY KEY,
    recording     text NOT NULL REFERENCES recordings,
    game          integer NOT NULL CHECK (game >= 1),
    initials      text NOT NULL,
    player        text REFERENCES players,
    address       text NOT NULL,
    claimed_score bigint NOT NULL,
    claimed_began bigint NOT NULL,
    claimed_ended bigint NOT NULL,
    state         text NOT NULL DEFAULT 'queued' CHECK (state IN
                  ('queued', 'verified', 'forged', 'unverifiable', 'too-long', 'refused',
                   'failed')),
    reason        text NOT NULL DEFAULT '',
    report        jsonb,
    attempts      integer NOT NULL DEFAULT 0,
    lease_token   bigint,
    lease_owner   text,
    lease_until   timestamptz,
    verdicts      integer NOT NULL DEFAULT 0 CHECK (verdicts <= 1),
    submitted     timestamptz NOT NULL DEFAULT clock_timestamp(),
    decided       timestamptz,
    UNIQUE (recording, game),
    CHECK ((state = 'queued') = (verdicts = 0)));
CREATE INDEX IF NOT EXISTS submissions_queued ON submissions (id) WHERE state = 'queued';
CREATE INDEX IF NOT EXISTS submissions_by_address ON submissions (address, submitted);
CREATE INDEX IF NOT EXISTS submissions_by_player ON submissions (player, submitted);
CREATE INDEX IF NOT EXISTS submissions_verified ON submissions (claimed_score DESC)
    WHERE state = 'verified';
CREATE SEQUENCE IF NOT EXISTS lease_tokens;
CREATE OR REPLACE VIEW score_table AS
    SELECT id, initials, coalesce(left(player, 8), '') AS player, claimed_score AS score,
           recording, game, decided
    FROM submissions WHERE state = 'verified'
    ORDER BY claimed_score DESC, decided, id;
)sql";

}  // namespace

// The deadline is fixed once, and the pauses double from 50 ms: 50, 100, 200, 400, 800, then 1000
// each time. With `seconds` at 0 there is still one attempt, and its failure is thrown at once.
std::unique_ptr<pqxx::connection> connectPatiently(const std::string& address, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    auto pause = std::chrono::milliseconds(50);
    while (true) {
        // Only a broken connection is worth another attempt; an exception of another type leaves
        // through the loop at once.
        try {
            return std::make_unique<pqxx::connection>(address);
        } catch (const pqxx::broken_connection&) {
            // The coming pause is counted in, so the function gives up early rather than sleep
            // past the deadline. The bare throw keeps the caught exception's own type, which
            // callers tell apart.
            if (std::chrono::steady_clock::now() + pause > deadline) {
                throw;
            }
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(1000));
    }
}

void prepareSchema(pqxx::connection& connection) {
    // The schema runs in one transaction. Its advisory lock lasts until the commit, so a second
    // program waits there and then finds the tables made; an exception before the commit rolls
    // everything back. IF NOT EXISTS leaves an existing table as it is, so editing a column in
    // kSchema does not change a database already set up.
    pqxx::work work(connection);
    work.exec(kSchema);
    work.commit();
}

bool readDatabaseProgramOptions(
    int argc, char** argv, std::string& db,
    const std::function<bool(const std::string& option, const std::string& value)>& take,
    std::string& error) {
    // The environment is read first so that a `--db` on the command line overrides it.
    if (const char* fromEnvironment = std::getenv("ARCWING_SCORES_DB")) {
        db = fromEnvironment;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            error = "option " + option + " needs a value";
            return false;
        }
        // The next argument is the value whatever it looks like: `--db --name x` sets db to
        // "--name" and then reports that option x needs a value.
        const std::string value = argv[++i];
        if (option == "--db") {
            db = value;
        } else if (!take(option, value)) {
            error = "unknown option or bad value: " + option + " " + value;
            return false;
        }
    }
    // Tested after both sources, so an ARCWING_SCORES_DB or `--db` that is set but empty is
    // refused like a missing one.
    if (db.empty()) {
        error = "--db ADDRESS is needed";
        return false;
    }
    return true;
}

}  // namespace arcwing
