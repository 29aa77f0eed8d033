// Where the player's files live and the two careful ways the game writes them: a whole file
// replaced atomically, and a damaged file moved aside under a name of its own.
#pragma once

#include <string>

namespace arcwing {

// $XDG_DATA_HOME/arcwing, or ~/.local/share/arcwing when the variable is unset or not an
// absolute path; empty when not even HOME is known.
std::string arcwingDataDir();

// Creates a folder and its missing parents (mode 0755). Returns an empty string on success,
// otherwise what went wrong.
std::string makeFolders(const std::string& path);

// Writes text to path by way of a temporary file beside it, flushed to the disk and renamed
// over the target, so a crash leaves the old file or the new one, never half of one.
// Returns an empty string on success, otherwise what went wrong (the old file is untouched).
std::string replaceFileAtomically(const std::string& path, const std::string& text);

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
