// Where the player's own files live, from the XDG base directory variables with their
// standard fallbacks, resolved here and nowhere else.
#pragma once

#include <string>

namespace arcwing {

// $XDG_CONFIG_HOME/arcwing, or ~/.config/arcwing when it is unset or not absolute; empty when
// neither it nor HOME is known.
std::string configDirectory();

// The settings file: configDirectory()/arcwing.ini.
std::string defaultSettingsPath();

// The player's own game controller mappings, in SDL's format (the community's
// gamecontrollerdb.txt): configDirectory()/gamecontrollerdb.txt; empty when no folder is known.
std::string gamepadMappingsPath();

// $XDG_DATA_HOME/arcwing, or ~/.local/share/arcwing: the game's own records of play.
std::string dataDirectory();

// The recorded runs: dataDirectory()/replays; empty when no folder is known.
std::string replaysDirectory();

// The high-score table: dataDirectory()/scores; empty when no folder is known.
std::string scoresPath();

// Finished games waiting to be sent to the online score service: dataDirectory()/outbox.
std::string outboxDirectory();

// The key that tells this player's submissions apart from others with the same initials:
// dataDirectory()/player-key.
std::string playerKeyPath();

}  // namespace arcwing
