// XDG base directories.
#include "arcade/player_paths.h"

#include "os/os.h"

namespace arcwing {

// An unknown base gives an empty path, not one that starts at the root of the file system. The
// functions below pass that emptiness on, so callers can test any of these paths for it.
std::string configDirectory() {
    const std::string base = playerConfigBase();
    return base.empty() ? "" : base + "/" + kPlayerFolderName;
}

std::string defaultSettingsPath() {
    const std::string directory = configDirectory();
    return directory.empty() ? "" : directory + "/arcwing.ini";
}

std::string gamepadMappingsPath() {
    const std::string directory = configDirectory();
    return directory.empty() ? "" : directory + "/gamecontrollerdb.txt";
}

// Has a base of its own, apart from the settings. Replays, scores, outbox and player key are all
// built on this folder, so a change here moves all four.
std::string dataDirectory() {
    const std::string base = playerDataBase();
    return base.empty() ? "" : base + "/" + kPlayerFolderName;
}

std::string replaysDirectory() {
    const std::string directory = dataDirectory();
    return directory.empty() ? "" : directory + "/replays";
}

std::string scoresPath() {
    const std::string directory = dataDirectory();
    return directory.empty() ? "" : directory + "/scores";
}

std::string outboxDirectory() {
    const std::string directory = dataDirectory();
    return directory.empty() ? "" : directory + "/outbox";
}

std::string playerKeyPath() {
    const std::string directory = dataDirectory();
    return directory.empty() ? "" : directory + "/player-key";
}

}  // namespace arcwing
