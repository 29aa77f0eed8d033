// The settings file: presentation, scale, fullscreen, vsync, the keys and pad buttons of every
// action and the online score service. Read with inih; a bad line is a warning naming file and
// line, and the rest applies. When the game saves a choice it changes just that line, so the
// player's other lines and comments survive, and the file is replaced whole (written beside it,
// then renamed).
#pragma once

#include <string>
#include <vector>

#include "arcade/bindings.h"
#include "arcade/presentation.h"

namespace arcwing {

inline constexpr int kMaxMasterVolume = 100;  // percent

struct Settings {
    ScreenChoice screen;
    Bindings bindings = defaultBindings();
    // The front-end's volume over the game's own, in percent: the game's volume keys still
    // work within it.
    int volume = kMaxMasterVolume;
    // The online score service finished games are sent to ("http://host:port"); empty: none,
    // and nothing of the player's leaves the machine.
    std::string scoresService;
};

// Whether text is a score service's address: http:// or https://, a host, perhaps a port
// and a path. The address is given back without a trailing '/'; false with why not.
bool readServiceAddress(const std::string& text, std::string& address, std::string& problem);

// One "name = value" line of a [section], as a choice made while playing saves it.
struct SettingLine {
    std::string section, name, value;
};

// Reads settings from text; name is the file name the warnings give ("name:line: what").
Settings readSettings(const std::string& text, const std::string& name,
                      std::vector<std::string>& warnings);

// Reads the file at path. A missing file gives the defaults silently; an unreadable one the
// defaults and a warning.
Settings loadSettings(const std::string& path, std::vector<std::string>& warnings);

// A whole commented settings file holding these settings.
std::string settingsFileText(const Settings& settings);

// The text with "name = value" set in [section]: the line replaced where it stands, otherwise
// added to the section, otherwise a new section at the end. Every other line stays as it was.
std::string withSetting(const std::string& text, const std::string& section,
                        const std::string& name, const std::string& value);

// Saves lines into the file at path in one replacement (a whole new file of defaults when
// there is none). Refuses, leaving the file alone, when it exists but cannot be read.
bool saveSettingLines(const std::string& path, const std::vector<SettingLine>& lines,
                      std::string& error);
inline bool saveDisplaySetting(const std::string& path, const std::string& name,
                               const std::string& value, std::string& error) {
    return saveSettingLines(path, {{"display", name, value}}, error);
}

}  // namespace arcwing
