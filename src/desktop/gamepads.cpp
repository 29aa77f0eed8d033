// Opening and closing game controllers, and the player's mapping file.
#include "desktop/gamepads.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>

namespace arcwing {
namespace {

// The value of a mapping's "platform:" field, empty when it has none.
std::string_view platformOf(std::string_view mapping) {
    constexpr std::string_view kField = "platform:";
    const std::size_t at = mapping.find(kField);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = mapping.substr(at + kField.size());
    return rest.substr(0, rest.find(','));
}

}  // namespace

std::vector<std::string> addGamepadMappings(const std::string& path) {
    std::vector<std::string> warnings;
    if (path.empty()) {
        return warnings;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            warnings.push_back("cannot read " + path + ": " + std::strerror(errno));
        }
        return warnings;
    }
    std::ifstream file;
    if (S_ISREG(info.st_mode)) {
        file.open(path);
    }
    if (!file.is_open()) {
        warnings.push_back("cannot read " + path + ": not a readable file");
        return warnings;
    }
    const std::string_view here = SDL_GetPlatform();
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        const std::string_view platform = platformOf(line);
        if (!platform.empty() && platform != here) {
            continue;
        }
        if (SDL_GameControllerAddMapping(line.c_str() + start) < 0) {
            warnings.push_back(path + ":" + std::to_string(number) +
                               ": not a game controller mapping SDL can read (" + SDL_GetError() +
                               "); the line is ignored");
        }
    }
    if (file.bad()) {
        warnings.push_back("cannot read all of " + path);
    }
    // SDL_GAMECONTROLLERCONFIG, read by SDL at its start, wins over the file: its lines again.
    if (const char* env = SDL_GetHint(SDL_HINT_GAMECONTROLLERCONFIG)) {
        std::string_view rest = env;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            const std::string mapping(rest.substr(0, end));
            if (!mapping.empty() && mapping[0] != '#') {
                SDL_GameControllerAddMapping(mapping.c_str());
            }
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        }
    }
    return warnings;
}

std::vector<std::string> Gamepads::start(const std::string& mappingFile) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        return {std::string("no gamepads: ") + SDL_GetError()};
    }
    started_ = true;
    std::vector<std::string> warnings = addGamepadMappings(mappingFile);
    // A pad that is only a game controller by the file's mapping was plugged in before the
    // mapping was known: SDL announced it as a plain joystick.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        open(i);
    }
    return warnings;
}

void Gamepads::open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex) ||
        SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(deviceIndex)) != nullptr) {
        return;  // not a pad, or open already (the announcement of a pad opened at the start)
    }
    SDL_GameControllerOpen(deviceIndex);
}

void Gamepads::handle(const SDL_Event& event) {
    if (!started_) {
        return;
    }
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        open(event.cdevice.which);  // a device index
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which)) {
            SDL_GameControllerClose(pad);
        }
    }
}

int Gamepads::openCount() const {
    int count = 0;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        count += SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i)) != nullptr;
    }
    return count;
}

}  // namespace arcwing
