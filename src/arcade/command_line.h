// The desktop game's command line: one table row per option, so adding one is adding a row.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "arcade/presentation.h"

namespace arcwing {

// What the command line asked for; unset fields leave the settings file's choice.
struct CommandLine {
    bool help = false;
    bool version = false;
    bool writeSettings = false;
    std::optional<Presentation> presentation;
    int scale = 0;  // 0: not given
    std::optional<bool> fullscreen;
    std::optional<bool> vsync;     // --vsync on|off
    std::string settingsPath;      // empty: the standard place
    std::string dataDir;           // --data DIR; empty: the data folder is searched for
    std::string watchPath;         // a recorded run to watch instead of playing
    bool watchBest = false;        // watch the run that made the best score
    int attractSeconds = -1;       // idle seconds on the title before the attract mode; 0: never
    std::string submitPath;        // a recorded run to send to the score service, then exit
    std::vector<int> submitGames;  // which of its games; none: those the table holds
    std::string scoresService;     // the score service for this run; empty: the settings'
};

struct OptionRow {
    const char* name;   // "--scale"
    const char* value;  // what follows it ("N"), nullptr when it takes nothing
    const char* help;
    // Applies the option; false with a message in error when the value is no good.
    bool (*apply)(CommandLine& line, const char* value, std::string& error);
};

enum class CommandLineResult { Run, Exit, Error };

// Reads argv. Error: message names the option or value (the caller exits with status 2).
CommandLineResult parseCommandLine(int argc, const char* const* argv, CommandLine& out,
                                   std::string& error);

// The --help text.
std::string usageText();

// Reads the command line for a program that runs: -1 when the game is to run; otherwise the
// exit status, once --help or --version is answered on standard output or the mistake named
// on standard error.
int runCommandLine(int argc, const char* const* argv, CommandLine& out, const char* version);

}  // namespace arcwing
