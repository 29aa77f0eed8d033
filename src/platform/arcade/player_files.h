// Helpers for the player's files: folders made on the way, reading a whole file, and a
// damaged file moved aside under a name of its own. (Where the files live is in
// platform/player_paths.h; a whole file is replaced atomically by replaceFile in
// platform/settings.h.)
#pragma once

#include <string>

namespace arcwing {

// Creates a folder and its missing parents (mode 0755). Returns an empty string on success,
// otherwise what went wrong.
std::string makeFolders(const std::string& path);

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
