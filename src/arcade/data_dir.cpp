// The data folder search.
#include "arcade/data_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "os/os.h"
#include "shell/assets.h"

namespace arcwing {
namespace fs = std::filesystem;

namespace {

// The game's paths are UTF-8 on every system; std::filesystem is told so (on Windows a plain
// std::string would be read in another code page).
fs::path pathOf(const std::string& text) {
    return fs::u8path(text);
}

// Candidates are compared as text, so "." and ".." parts are folded and trailing slashes dropped:
// "/opt/bin/../data/" becomes "/opt/data". The disk is not consulted, so symbolic links stay as
// written.
std::string normalised(const fs::path& path) {
    std::string text = path.lexically_normal().u8string();
    // The size test keeps the root folder "/" from shrinking to an empty string, which would read
    // as no folder.
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// A relative folder named by the player is kept relative to where the program was started.
std::string absoluteFrom(const std::string& dir) {
    // Passing an error code keeps fs::absolute from throwing; if it fails, the path stays relative
    // but is still normalised.
    std::error_code error;
    const fs::path absolute = fs::absolute(pathOf(dir), error);
    return normalised(error ? pathOf(dir) : absolute);
}

std::string besideExecutable(const std::string& executableDir, const std::string& relative) {
    // An empty relative part would otherwise name the program's own folder. The empty result makes
    // dataDirCandidates skip the place.
    if (executableDir.empty() || relative.empty()) {
        return {};
    }
    return normalised(pathOf(executableDir) / pathOf(relative));
}

bool isFolder(const std::string& dir) {
    std::error_code error;
    return fs::is_directory(pathOf(dir), error);
}

}  // namespace

// A path starting with "/" comes back untouched, not even normalised. Anything else is resolved
// against the current working directory, so call this before enterDataDir changes it.
std::string absolutePath(const std::string& path) {
    return path.empty() || path[0] == '/' ? path : absoluteFrom(path);
}

std::vector<DataDirCandidate> dataDirCandidates(const DataDirPlaces& places) {
    // The option outranks the environment, and either one ends the list, so a mistyped folder is
    // reported instead of another being used silently.
    if (!places.fromOption.empty()) {
        return {{absoluteFrom(places.fromOption), "given with --data", true}};
    }
    if (!places.fromEnvironment.empty()) {
        return {{absoluteFrom(places.fromEnvironment), "from ARCWING_DATA_DIR", true}};
    }
    // The order is the priority. With the program in /usr/bin, "../share/game" and a configured
    // "/usr/share/game" both normalise to the same text, and the second is dropped below.
    const DataDirCandidate searched[] = {
        {besideExecutable(places.executableDir, places.buildTreeRelative),
         "beside the program, in its build tree", false},
        {besideExecutable(places.executableDir, places.installedRelative),
         "installed beside the program", false},
        {places.configuredDir.empty() ? std::string() : normalised(places.configuredDir),
         "the configured install location", false},
    };
    std::vector<DataDirCandidate> candidates;
    for (const DataDirCandidate& candidate : searched) {
        if (candidate.dir.empty()) {
            continue;
        }
        bool seen = false;
        for (const DataDirCandidate& earlier : candidates) {
            seen = seen || earlier.dir == candidate.dir;
        }
        if (!seen) {
            candidates.push_back(candidate);
        }
    }
    return candidates;
}

bool holdsGameData(const std::string& dir) {
    for (const std::string& file : allAssetPaths()) {
        std::error_code error;
        // A file that is missing or cannot be examined counts as absent rather than throwing.
        if (fs::is_regular_file(pathOf(dir) / file, error)) {
            return true;
        }
    }
    return false;
}

DataDirResult findDataDir(const DataDirPlaces& places) {
    DataDirResult result;
    // The whole list is stored before anything is tested, so a failed search can report each
    // place.
    result.looked = dataDirCandidates(places);
    for (const DataDirCandidate& candidate : result.looked) {
        if (candidate.explicitChoice ? isFolder(candidate.dir) : holdsGameData(candidate.dir)) {
            result.dir = candidate.dir;
            break;
        }
    }
    return result;
}

DataDirPlaces runningProgramPlaces(const std::string& fromOption,
                                   const std::string& buildTreeRelative) {
    DataDirPlaces places;
    places.fromOption = fromOption;
    // getenv returns null for an unset variable, which must not reach a std::string. A variable
    // set to nothing counts as unset too, because dataDirCandidates tests for empty.
    if (const char* fromEnvironment = std::getenv(kDataDirVariable)) {
        places.fromEnvironment = fromEnvironment;
    }
    places.executableDir = runningProgramFolder();
    places.buildTreeRelative = buildTreeRelative;
#ifdef ARCWING_INSTALLED_DATA_RELATIVE
    places.installedRelative = ARCWING_INSTALLED_DATA_RELATIVE;
#endif
#ifdef ARCWING_CONFIGURED_DATA_DIR
    places.configuredDir = ARCWING_CONFIGURED_DATA_DIR;
#endif
    return places;
}

// An explicit candidate is refused only when it is not a folder, so only that kind gets the
// reason: "/tmp/x (given with --data: not a folder)".
std::string describeFailedSearch(const char* programName, const DataDirResult& result) {
    std::string text =
        std::string(programName) + ": cannot find the game's pictures and sounds. Looked in:\n";
    for (const DataDirCandidate& candidate : result.looked) {
        text += "  " + candidate.dir + " (" + candidate.source +
                (candidate.explicitChoice ? ": not a folder" : "") + ")\n";
    }
    text +=
        "Name the data folder with --data DIR or ARCWING_DATA_DIR, install the game, or build "
        "the data with\n  cmake --build --preset release --target assets\n";
    return text;
}

bool enterDataDir(const char* programName, const DataDirPlaces& places) {
    // The search finishes before the working directory changes, so a relative --data folder is
    // resolved from where the program was started.
    const DataDirResult result = findDataDir(places);
    if (!result.found()) {
        std::fputs(describeFailedSearch(programName, result).c_str(), stderr);
        return false;
    }
    if (!enterFolder(result.dir)) {
        std::fprintf(stderr, "%s: cannot enter the data folder %s\n", programName,
                     result.dir.c_str());
        return false;
    }
    return true;
}

}  // namespace arcwing
