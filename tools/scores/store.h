// The score service's database: its tables, and connecting to it in a way that outlives a
// restart of PostgreSQL. The service and the workers share it; neither keeps state of its own.
#pragma once

#include <memory>
#include <pqxx/pqxx>
#include <string>

namespace arcwing {

// Opens a connection; while the database refuses (not started yet, restarting) tries again
// for up to `seconds`, then throws the last error.
std::unique_ptr<pqxx::connection> connectPatiently(const std::string& address, int seconds);

// Creates what is missing of the tables (safe to run from several programs at once).
void prepareSchema(pqxx::connection& connection);

// The channel on which a new submission wakes the workers.
inline constexpr const char* kJobsChannel = "arcwing_jobs";

}  // namespace arcwing
