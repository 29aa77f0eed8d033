// The option table and its reader.
#include "arcade/command_line.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arcade/screen_fit.h"

namespace arcwing {
namespace {

// Has nothing to refuse and returns true, so a table row can hand the call straight back as its
// own success result.
bool setPresentation(CommandLine& line, Presentation p) {
    line.presentation = p;
    return true;
}

// Accepts the text only when all of it is one number in range: "4" gives 4, while "4x" stops at
// the x, "" yields no digits and "0" is too small. A number too large for long comes back from
// strtol as its limit, which the range test refuses too. On failure out keeps its old value.
bool parseScale(const char* text, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > kMaxScale) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

// clang-format off
inline constexpr std::array<OptionRow, 19> kOptions{{
    {"--help", nullptr, "show this help and exit",
     [](CommandLine& l, const char*, std::string&) { return l.help = true; }},
    {"--version", nullptr, "show the version and exit",
     [](CommandLine& l, const char*, std::string&) { return l.version = true; }},
    {"--upright", nullptr, "portrait window, the picture turned so text reads upright (default)",
     [](CommandLine& l, const char*, std::string&) { return setPresentation(l, Presentation::Upright); }},
    {"--upright-other", nullptr, "portrait, turned the other way (a monitor turned clockwise)",
     [](CommandLine& l, const char*, std::string&) { return setPresentation(l, Presentation::UprightOther); }},
    {"--wide", nullptr, "landscape, the picture as the handheld drew it",
     [](CommandLine& l, const char*, std::string&) { return setPresentation(l, Presentation::Wide); }},
    {"--presentation", "NAME", "upright, upright-other or wide",
     [](CommandLine& l, const char* v, std::string& e) {
         Presentation p{};
         if (!presentationFromName(v, p)) {
             // The message has neither the program's name nor a line end, because runCommandLine
             // adds both when it prints it.
             e = std::string("--presentation: unknown presentation \"") + v +
                 "\" (upright, upright-other or wide)";
             return false;
         }
         return setPresentation(l, p);
     }},
    {"--scale", "N", "window scale, 1 to 16 (default: the largest that fits the display)",
     [](CommandLine& l, const char* v, std::string& e) {
         if (!parseScale(v, l.scale)) {
             // The 16 is spelled out here and in the help text, while parseScale tests against
             // kMaxScale; the three have to change together.
             e = std::string("--scale: \"") + v + "\" is not a whole number from 1 to 16";
             return false;
         }
         return true;
     }},
    {"--fullscreen", nullptr, "start fullscreen",
     [](CommandLine& l, const char*, std::string&) { l.fullscreen = true; return true; }},
    {"--window", nullptr, "start in a window",
     [](CommandLine& l, const char*, std::string&) { l.fullscreen = false; return true; }},
    {"--vsync", "on|off", "wait for the display's refresh (on, default) or pace by a 60 Hz clock",
     [](CommandLine& l, const char* v, std::string& e) {
         // The match is exact and minds case, so "ON" or "1" is refused.
         if (std::strcmp(v, "on") != 0 && std::strcmp(v, "off") != 0) {
             e = std::string("--vsync: \"") + v + "\" is not on or off";
             return false;
         }
         // Only "on" or "off" gets this far, so one comparison settles the value.
         l.vsync = std::strcmp(v, "on") == 0;
         return true;
     }},
    {"--settings", "FILE", "read and save settings in FILE instead of the standard place",
     [](CommandLine& l, const char* v, std::string&) { l.settingsPath = v; return true; }},
    {"--write-settings", nullptr, "write a commented settings file to edit, then exit",
     [](CommandLine& l, const char*, std::string&) { return l.writeSettings = true; }},
    {"--data", "DIR", "read the pictures and sounds from DIR",
     [](CommandLine& l, const char* v, std::string&) { l.dataDir = v; return true; }},
    {"--watch", "FILE", "watch a recorded run (F fast-forward, Space pause, Escape ends)",
     [](CommandLine& l, const char* v, std::string&) { l.watchPath = v; return true; }},
    {"--watch-best", nullptr, "watch the game that made the best score in the table",
     [](CommandLine& l, const char*, std::string&) { return l.watchBest = true; }},
    {"--attract-after", "SECONDS", "idle seconds on the title before the demonstration (0: never)",
     [](CommandLine& l, const char* v, std::string& e) {
         char* end = nullptr;
         const long value = std::strtol(v, &end, 10);
         // Like parseScale's test, but zero passes, since it is how the demonstration is turned
         // off. The upper bound also keeps the value within int for the cast below.
         if (end == v || *end != '\0' || value < 0 || value > 3600) {
             e = std::string("--attract-after: \"") + v + "\" is not a whole number from 0 to 3600";
             return false;
         }
         l.attractSeconds = static_cast<int>(value);
         return true;
     }},
    {"--submit", "FILE", "send a recorded run's games in the table to the score service, "
                         "print the verdicts",
     [](CommandLine& l, const char* v, std::string&) { l.submitPath = v; return true; }},
    {"--game", "N", "with --submit: send game N of the run (again for more)",
     [](CommandLine& l, const char* v, std::string& e) {
         char* end = nullptr;
         const long value = std::strtol(v, &end, 10);
         if (end == v || *end != '\0' || value < 1 || value > 100000) {
             e = std::string("--game: \"") + v + "\" is not a game's number (from 1)";
             return false;
         }
         // Adds to the list where other rows overwrite their field: "--game 2 --game 5" leaves 2
         // and 5, in that order, while "--wide --upright" leaves only the last choice.
         l.submitGames.push_back(static_cast<int>(value));
         return true;
     }},
    {"--service", "URL", "the score service for this run, not the settings file's",
     [](CommandLine& l, const char* v, std::string&) { l.scoresService = v; return true; }},
}};
// clang-format on

const OptionRow* findOption(const char* name) {
    // The only short form. It relies on --help staying the first row of kOptions, so a new row
    // must not go above it.
    if (std::strcmp(name, "-h") == 0) {
        return &kOptions[0];
    }
    // Names must match in full; a shortened "--vers" finds nothing and ends as an unknown option.
    for (const OptionRow& row : kOptions) {
        if (std::strcmp(row.name, name) == 0) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

// Reads the arguments left to right and stops at the first bad one, with error set and out holding
// whatever was applied before it. There are no positional arguments: a bare word is looked up as
// an option and refused.
CommandLineResult parseCommandLine(int argc, const char* const* argv, CommandLine& out,
                                   std::string& error) {
    out = CommandLine{};
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        const char* value = nullptr;
        // Declared outside the if because value points into its buffer until the row's apply has
        // run.
        std::string attached;
        // Splits at the first '=' only, so a value may contain more of them. "--scale=" gives an
        // empty value, not a null one, so it counts as given and parseScale refuses it. "-h=1"
        // lacks the two dashes, stays whole and is unknown.
        if (const std::size_t equals = name.find('=');
            name.rfind("--", 0) == 0 && equals != std::string::npos) {
            attached = name.substr(equals + 1);
            name.resize(equals);
            value = attached.c_str();
        }
        const OptionRow* row = findOption(name.c_str());
        if (row == nullptr) {
            error = "unknown option \"" + name + "\"";
            return CommandLineResult::Error;
        }
        // The row's value text is both the placeholder shown in the help and the sign that the
        // option needs a value.
        if (row->value != nullptr && value == nullptr) {
            if (i + 1 >= argc) {
                error = name + " needs a value (" + row->value + ")";
                return CommandLineResult::Error;
            }
            // Takes the next argument whatever it looks like, and moves i past it so it is not
            // read as an option: "--data --wide" names a folder "--wide".
            value = argv[++i];
        } else if (row->value == nullptr && value != nullptr) {
            error = name + " takes no value";
            return CommandLineResult::Error;
        }
        if (!row->apply(out, value, error)) {
            return CommandLineResult::Error;
        }
    }
    // Rules between options wait until the whole line is read, so their order does not matter:
    // "--game 2 --submit FILE" is as good as the reverse.
    if (out.watchBest && !out.watchPath.empty()) {
        error = "--watch and --watch-best cannot be given together";
        return CommandLineResult::Error;
    }
    if (!out.submitGames.empty() && out.submitPath.empty()) {
        error = "--game names a game of the run given to --submit";
        return CommandLineResult::Error;
    }
    if (!out.submitPath.empty() && (out.watchBest || !out.watchPath.empty())) {
        error = "--submit and --watch cannot be given together";
        return CommandLineResult::Error;
    }
    // Help and version count only once the whole line has proved good, so "--help --bogus" is
    // still an error. A line with --write-settings returns Run, leaving that flag to the caller.
    return out.help || out.version ? CommandLineResult::Exit : CommandLineResult::Run;
}

// The option list comes from the same table the parser reads, so a new row appears here by itself;
// the text around it is kept by hand.
std::string usageText() {
    std::string text =
        "usage: arcwing [OPTION]...\n"
        "Starts Arcwing. Its pictures and sounds come from --data DIR, else ARCWING_DATA_DIR,\n"
        "else the build tree beside the program or the installed data folder.\n\n";
    for (const OptionRow& row : kOptions) {
        std::string left = std::string("  ") + row.name;
        if (row.value != nullptr) {
            left += std::string(" ") + row.value;
        }
        // Help texts start at column 24, or one space after a longer left part: "  --vsync on|off"
        // is 16 characters and is padded to 24, "  --attract-after SECONDS" is 25 and becomes 26.
        left.resize(std::max<std::size_t>(left.size() + 1, 24), ' ');
        text += left + row.help + "\n";
    }
    text +=
        "\nKeys: arrows move, Z/Space fire, X bomb, 5/C coin, Enter start, Escape pauses\n"
        "(quits from the title), F10 turns the picture, F11 fullscreen. Settings and key\n"
        "bindings: $XDG_CONFIG_HOME/arcwing/arcwing.ini (see --write-settings). Every run\n"
        "is recorded in $XDG_DATA_HOME/arcwing/replays, the high scores are kept in\n"
        "$XDG_DATA_HOME/arcwing/scores. With a score service named in the settings\n"
        "([scores] service = http://host:port), each game that makes the table is sent to it\n"
        "once its initials are in. More in arcwing(6).\n";
    return text;
}

// Returns the exit status when the program should end now, 2 for a bad line and 0 after help or
// version, or -1 when it should go on with the options in out.
int runCommandLine(int argc, const char* const* argv, CommandLine& out, const char* version) {
    std::string error;
    switch (parseCommandLine(argc, argv, out, error)) {
        case CommandLineResult::Error:
            std::fprintf(stderr, "arcwing: %s\nTry 'arcwing --help'.\n", error.c_str());
            return 2;
        case CommandLineResult::Exit:
            // With both --help and --version given, only the help is printed.
            if (out.help) {
                std::fputs(usageText().c_str(), stdout);
            } else {
                std::printf("arcwing %s\n", version);
            }
            return 0;
        case CommandLineResult::Run:
            break;
    }
    return -1;
}

}  // namespace arcwing
