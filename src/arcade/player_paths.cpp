// XDG base directories.
#include "arcade/player_paths.h"

#include <cstdlib>

namespace arcwing {
namespace {

std::string absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    // The standard says a relative path in these variables is to be ignored.
    return value != nullptr && value[0] == '/' ? value : "";
}

}  // namespace

std::string configDirectory() {
    std::string base = absoluteVariable("XDG_CONFIG_HOME");
    if (base.empty()) {
        const std::string home = absoluteVariable("HOME");
        if (home.empty()) {
            return "";
        }
        base = home + "/.config";
    }
    return base + "/arcwing";
}

std::string defaultSettingsPath() {
    const std::string directory = configDirectory();
    return directory.empty() ? "" : directory + "/arcwing.ini";
}

std::string gamepadMappingsPath() {
    const std::string directory = configDirectory();
    return directory.empty() ? "" : directory + "/gamecontrollerdb.txt";
}

std::string dataDirectory() {
    std::string base = absoluteVariable("XDG_DATA_HOME");
    if (base.empty()) {
        const std::string home = absoluteVariable("HOME");
        if (home.empty()) {
            return "";
        }
        base = home + "/.local/share";
    }
    return base + "/arcwing";
}

std::string replaysDirectory() {
    const std::string directory = dataDirectory();
    return directory.empty() ? "" : directory + "/replays";
}

std::string scoresPath() {
    const std::string directory = dataDirectory();
    return directory.empty() ? "" : directory + "/scores";
}

}  // namespace arcwing
