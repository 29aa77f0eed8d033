// Helpers for the player's files: folders made on the way, a whole file read or replaced
// atomically, and a damaged file moved aside under a name of its own. (Where the files live
// is in platform/player_paths.h.)
#pragma once

#include <sys/types.h>

#include <string>

namespace arcwing {

// Creates a folder and its missing parents (with the given mode). Returns an empty string on
// success, otherwise what went wrong.
std::string makeFolders(const std::string& path, mode_t mode = 0755);

// Writes a temporary file beside path, flushes it to disk and renames it over path, creating
// the folder if needed. False with the reason in error; path is then untouched.
bool replaceFile(const std::string& path, const std::string& text, std::string& error);

// Renames path to "path.corrupt" (or "path.corrupt-2", "-3", ... when that name is taken),
// never over an existing file. Returns the new name, or an empty string when it failed.
std::string setAside(const std::string& path);

// Reads a whole file. Missing: the file does not exist; Failed: it exists but cannot be read
// (a folder, no permission, an input error), with the reason in problem.
enum class ReadOutcome { Read, Missing, Failed };
ReadOutcome readWholeFile(const std::string& path, std::string& text, std::string& problem);

// The last part of a path.
std::string baseName(const std::string& path);

}  // namespace arcwing
