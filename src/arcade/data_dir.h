// Finding the game's pictures and sounds wherever the program was started from: a folder named
// on the command line, the ARCWING_DATA_DIR environment setting, the build tree beside the
// program, the installed data folder relative to the program, and the configured install prefix.
#pragma once

#include <string>
#include <vector>

namespace arcwing {

inline constexpr const char* kDataDirVariable = "ARCWING_DATA_DIR";

// The places a program may find its data, before any of them is looked at.
struct DataDirPlaces {
    std::string fromOption;         // --data DIR; empty when not given
    std::string fromEnvironment;    // ARCWING_DATA_DIR; empty when unset
    std::string executableDir;      // the folder the running program lives in
    std::string buildTreeRelative;  // the build tree's asset folder, from executableDir
    std::string installedRelative;  // the installed data folder, from executableDir
    std::string configuredDir;      // the data folder under the configured install prefix
};

struct DataDirCandidate {
    std::string dir;
    const char* source;   // how the folder was chosen, for the error message
    bool explicitChoice;  // named by the player: taken as it is, never passed over
};

struct DataDirResult {
    std::string dir;                       // empty when nothing was found
    std::vector<DataDirCandidate> looked;  // every candidate, in search order
    bool found() const { return !dir.empty(); }
};

// The places in search order, without duplicates. A folder named by the player (the option,
// or else the environment setting) is the only candidate.
std::vector<DataDirCandidate> dataDirCandidates(const DataDirPlaces& places);

// True when the folder holds at least one of the game's files. A folder that holds some but
// not all of them is still the data folder: the start-up check then names what is missing.
bool holdsGameData(const std::string& dir);

// The first candidate holding the game's data; a folder the player named is taken whenever it
// is a folder, so that what is missing from it can be named.
DataDirResult findDataDir(const DataDirPlaces& places);

// The places of the running program: the environment setting, the program's own folder and
// the install locations this build was configured with. buildTreeRelative is where the build
// tree's asset folder lies from the program's folder (each program sits elsewhere in it).
DataDirPlaces runningProgramPlaces(const std::string& fromOption,
                                   const std::string& buildTreeRelative);

// The error for a search that found nothing: every place looked at, and what to do.
std::string describeFailedSearch(const char* programName, const DataDirResult& result);

// A path given relative to where the program was started, made whole (so it still names the
// same file after the program enters its data folder). Whole paths and "" are kept.
std::string absolutePath(const std::string& path);

// Finds the data folder and makes it the working directory (the game reads relative paths).
// Prints the error and returns false when there is none or it cannot be entered.
bool enterDataDir(const char* programName, const DataDirPlaces& places);

}  // namespace arcwing
