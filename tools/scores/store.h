// The score service's database: its tables, and connecting to it in a way that outlives a
// restart of PostgreSQL. The service and the workers share it; neither keeps state of its own.
#pragma once

#include <functional>
#include <memory>
#include <pqxx/pqxx>
#include <string>

namespace arcwing {

// Opens a connection; while the database refuses (not started yet, restarting) tries again
// for up to `seconds`, then throws the last error.
std::unique_ptr<pqxx::connection> connectPatiently(const std::string& address, int seconds);

// Creates what is missing of the tables (safe to run from several programs at once).
void prepareSchema(pqxx::connection& connection);

// Reads the command line of a program that reaches the database: `--option value` pairs,
// `--db ADDRESS` (the environment's ARCWING_SCORES_DB by default, and needed) into `db`, every
// other pair handed to `take`, which answers false for an option it does not know or a bad
// value. False with `error` said for the first thing wrong.
bool readDatabaseProgramOptions(
    int argc, char** argv, std::string& db,
    const std::function<bool(const std::string& option, const std::string& value)>& take,
    std::string& error);

// The channel on which a new submission wakes the workers.
inline constexpr const char* kJobsChannel = "arcwing_jobs";

}  // namespace arcwing
