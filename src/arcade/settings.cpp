// Reading the settings file with inih, writing it, and saving one choice into it.
#include "arcade/settings.h"

#include <ini.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "arcade/player_files.h"
#include "arcade/screen_fit.h"

namespace arcwing {
namespace {

// Parses settings text into a Settings, and changes single lines of the file when a choice is
// saved. readSettings drives inih: readLine hands over and counts the lines, handleLine routes
// each pair to its section's reader, and one ReadState carries text, position, results and
// warnings between them. Display, sound and score values are stored as they are read, while key
// and pad lines are gathered and applied together at the end. A bad line costs a warning, not the
// rest of the file. Saving edits the raw text instead, so the player's comments and unknown lines
// survive.
std::string lowercase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The result is a view into the argument, so the caller's string must outlive it. Counting '\r' as
// space lets files with Windows line endings match too.
std::string_view trim(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

struct YesNo {
    const char* word;
    bool value;
};
// fullscreen and vsync share the whole list, so "vsync = yes" is accepted as well as "vsync = on".
inline constexpr YesNo kYesNo[] = {{"yes", true}, {"no", false},  {"true", true}, {"false", false},
                                   {"on", true},  {"off", false}, {"1", true},    {"0", false}};

// One [keys] or [pad] line: the action and the keys or pad buttons it names.
struct BindingLine {
    Action action;
    bool pad;
    // Pad button numbers when pad is true, key slots otherwise; either way they index the binding
    // table. Empty when the line names nothing, which leaves the action unbound.
    std::vector<int> codes;
    // Kept because conflicts between lines are found only after the whole text has been read.
    int line;
};

// What inih's callbacks work on: the text, where its reader stands, and what was read.
struct ReadState {
    std::string_view text;
    std::size_t position = 0;
    int line = 0;  // the line inih is working on, counted by our reader
    std::string name;
    Settings settings;
    std::vector<BindingLine> bindings;
    // Belongs to the caller of readSettings and must be set before the first warn.
    std::vector<std::string>* warnings;
    // No section name read from a line can hold a newline, so the first unknown section, even the
    // empty one, differs from this start value and is warned of.
    std::string warnedSection = "\n";  // the last unknown section warned of

    void warn(const std::string& what) {
        warnings->push_back(name + ":" + std::to_string(line) + ": " + what);
    }
};

// inih's reader: one line at a time out of the text, counting lines. inih reads into a buffer
// of its own fixed size, and would take the rest of a longer line for a line of its own (a
// long comment ending in "coin = escape" would bind Escape): a line that does not fit is
// refused whole, with a warning, and inih is given an empty line in its place.
char* readLine(char* buffer, int size, void* stream) {
    auto& state = *static_cast<ReadState*>(stream);
    // Two bytes are the least that hold the substitute newline and its terminator. Returning null
    // tells inih that the text has ended.
    if (state.position >= state.text.size() || size < 2) {
        return nullptr;
    }
    state.line += 1;
    const std::size_t newline = state.text.find('\n', state.position);
    const std::size_t end = newline == std::string_view::npos ? state.text.size() : newline + 1;
    const std::size_t length = end - state.position;
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    // length counts the newline. A buffer of 200 leaves room for 199: a line of 198 characters and
    // its newline fits, while 199 characters make 200 and the line is refused as longer than 198.
    if (length > room) {
        state.warn("longer than " + std::to_string(room - 1) +
                   " characters; the whole line is ignored");
        state.position = end;
        buffer[0] = '\n';
        buffer[1] = '\0';
        return buffer;
    }
    state.text.copy(buffer, length, state.position);
    // string_view::copy writes no terminator of its own.
    buffer[length] = '\0';
    state.position = end;
    return buffer;
}

// The name arrives in lower case and the value trimmed, both done by handleLine. A later line for
// the same setting overrides an earlier one.
void readDisplay(ReadState& state, const std::string& name, std::string_view value) {
    ScreenChoice& screen = state.settings.screen;
    if (name == "presentation") {
        if (!presentationFromName(lowercase(value), screen.presentation)) {
            state.warn("unknown presentation \"" + std::string(value) +
                       "\" (upright, upright-other or wide)");
        }
    } else if (name == "scale") {
        const std::string text = lowercase(value);
        char* end = nullptr;
        // strtol stops at the first character that is no part of the number, so "4x" leaves end at
        // the 'x' and is refused. "auto" gives 0 with end at its start, which is why the word is
        // tested on its own first.
        const long scale = std::strtol(text.c_str(), &end, 10);
        if (text == "auto") {
            // Zero stands for the automatic scale; settingsFileText writes it back as "auto".
            screen.scale = 0;
        } else if (!text.empty() && *end == '\0' && scale >= 1 && scale <= kMaxScale) {
            screen.scale = static_cast<int>(scale);
        } else {
            state.warn("scale \"" + std::string(value) + "\" is not auto or 1 to 16");
        }
    } else if (name == "fullscreen" || name == "vsync") {
        const std::string word = lowercase(value);
        const auto* found = std::find_if(std::begin(kYesNo), std::end(kYesNo),
                                         [&](const YesNo& y) { return word == y.word; });
        if (found == std::end(kYesNo)) {
            state.warn(name + " \"" + std::string(value) + "\" is not " +
                       (name == "vsync" ? "on or off" : "yes or no"));
        } else {
            (name == "vsync" ? screen.vsync : screen.fullscreen) = found->value;
        }
    } else {
        state.warn("unknown setting \"" + name + "\" in [display]");
    }
}

void readSound(ReadState& state, const std::string& name, std::string_view value) {
    if (name != "volume") {
        state.warn("unknown setting \"" + name + "\" in [sound]");
        return;
    }
    const std::string text(value);
    char* end = nullptr;
    const long volume = std::strtol(text.c_str(), &end, 10);
    // An empty text has to be refused by itself, since strtol would give 0 and leave end at the
    // terminator, just as for a real "0". A number too large for long comes back as its limit and
    // fails the range check.
    if (text.empty() || *end != '\0' || volume < 0 || volume > kMaxMasterVolume) {
        state.warn("volume \"" + text + "\" is not 0 to 100");
        return;
    }
    state.settings.volume = static_cast<int>(volume);
}

void readScores(ReadState& state, const std::string& name, std::string_view value) {
    if (name != "service") {
        state.warn("unknown setting \"" + name + "\" in [scores]");
        return;
    }
    std::string address, problem;
    // An empty value is a valid choice rather than a mistake: it also clears an address given by
    // an earlier line.
    if (value.empty()) {
        state.settings.scoresService.clear();
    } else if (readServiceAddress(std::string(value), address, problem)) {
        state.settings.scoresService = address;
    } else {
        state.warn("service \"" + std::string(value) + "\" " + problem + "; no scores are sent");
    }
}

// Gathers one line's codes without touching the tables. One unknown name drops the whole line,
// including the codes already found on it, so the action keeps its defaults unless another line
// changes them.
void readBinding(ReadState& state, bool pad, const std::string& name, std::string_view value) {
    Action action{};
    if (!actionFromName(name, action)) {
        state.warn("unknown action \"" + name + "\"");
        return;
    }
    BindingLine line{action, pad, {}, state.line};
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        const std::string_view item = trim(value.substr(0, comma));
        value = comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
        // Empty items are skipped, so "a, ,b" gives two codes and a trailing comma does no harm.
        if (item.empty()) {
            continue;
        }
        int code = -1;
        SDL_Keycode key{};
        if (pad ? padButtonFromName(item, code) : keyFromName(item, key)) {
            line.codes.push_back(pad ? code : keySlot(key));
        } else {
            state.warn(std::string(pad ? "unknown pad button \"" : "unknown key \"") +
                       std::string(item) + "\"; the line is ignored");
            return;
        }
    }
    // A line with no codes is stored as well: applyBindings needs it to take the defaults away
    // from an action whose list was left empty.
    state.bindings.push_back(std::move(line));
}

// Returns 1 even after a warning, because inih takes 0 from its handler as an error on that line.
// A null value is how inih passes on a line without "=", which readSettings allows.
int handleLine(void* user, const char* section, const char* name, const char* value) {
    auto& state = *static_cast<ReadState*>(user);
    if (value == nullptr) {
        state.warn("\"" + std::string(name) + "\" is not a \"name = value\" line");
        return 1;
    }
    const std::string where = lowercase(section);
    const std::string key = lowercase(name);
    if (where == "display") {
        readDisplay(state, key, trim(value));
    } else if (where == "sound") {
        readSound(state, key, trim(value));
    } else if (where == "scores") {
        readScores(state, key, trim(value));
    } else if (where == "keys" || where == "pad") {
        readBinding(state, where == "pad", key, value);
    } else if (where != state.warnedSection) {
        // Remembering the section keeps several settings under one unknown header to a single
        // warning. Coming back to it after a different unknown section warns again.
        state.warnedSection = where;
        state.warn(where.empty()
                       ? "setting outside a section ([display], [sound], [keys], [pad] or "
                         "[scores])"
                       : "unknown section [" + std::string(section) + "]");
    }
    return 1;
}

// A file's lines replace the defaults of the actions they name; a key a line names leaves
// whatever action it had by default.
template <std::size_t N>
void applyBindings(ReadState& state, bool pad, std::array<Action, N>& table) {
    // The file line that bound each code, with 0 for a code no line has bound yet; readLine counts
    // from 1, so the two cannot be confused.
    std::array<int, N> boundOnLine{};
    // Clearing is finished for all lines before any binding starts. Were both done in one pass, a
    // second line for the same action would wipe out the first; as it is, "coin = c" followed by
    // "coin = v" leaves both keys bound.
    for (const BindingLine& line : state.bindings) {
        if (line.pad != pad) {
            continue;
        }
        for (Action& a : table) {
            if (a == line.action) {
                a = Action::None;
            }
        }
        for (const int code : line.codes) {
            table[code] = Action::None;
        }
    }
    for (const BindingLine& line : state.bindings) {
        if (line.pad != pad) {
            continue;
        }
        for (const int code : line.codes) {
            // The first line to claim a code keeps it, and a later line for another action loses
            // only that code, not its others. Naming a code twice for the same action passes
            // without a warning.
            if (boundOnLine[code] != 0 && table[code] != line.action) {
                // warn takes its number from state.line, which stands at the end of the text by
                // now, so it is set back to the line being complained about.
                state.line = line.line;
                state.warn("\"" +
                           (pad ? std::string(kPadButtonNames[code]) : keyName(keyOfSlot(code))) +
                           "\" is already bound to " + actionInfo(table[code]).name + " on line " +
                           std::to_string(boundOnLine[code]));
                continue;
            }
            table[code] = line.action;
            boundOnLine[code] = line.line;
        }
    }
}

}  // namespace

// Splits the text into scheme, host, port and path and checks each. address is written only on
// success; on failure problem holds a phrase that readScores puts after the quoted text, so it has
// to read on as the rest of a sentence.
bool readServiceAddress(const std::string& text, std::string& address, std::string& problem) {
    std::string_view rest = text;
    std::string scheme;
    for (const char* s : {"http://", "https://"}) {
        // substr cuts its count to what is there, so a text shorter than the prefix simply does
        // not match.
        if (lowercase(rest.substr(0, std::strlen(s))) == s) {
            scheme = s;
        }
    }
    if (scheme.empty()) {
        problem = "is not an http:// or https:// address";
        return false;
    }
    rest.remove_prefix(scheme.size());
    const std::size_t slash = rest.find('/');
    // Without a slash the position is npos, and substr then takes everything left as the host.
    std::string_view host = rest.substr(0, slash);
    std::string_view path = slash == std::string_view::npos ? "" : rest.substr(slash);
    // A port after the host (after the brackets of an IPv6 address).
    const std::size_t bracket = host.rfind(']');
    // Colons inside an IPv6 address's brackets come before the last ']', so they are not mistaken
    // for the start of a port.
    const std::size_t colon = host.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        const std::string port(host.substr(colon + 1));
        char* end = nullptr;
        const long number = std::strtol(port.c_str(), &end, 10);
        // The number must fill the whole port: "80a" leaves end at the 'a' and is refused, and so
        // is a ':' with nothing after it.
        if (port.empty() || *end != '\0' || number < 1 || number > 65535) {
            problem = "has no port from 1 to 65535 after its ':'";
            return false;
        }
        host = host.substr(0, colon);
    }
    // The unsigned parameter keeps bytes above 127 from reaching isalnum as negative values, for
    // which its behaviour is undefined.
    const auto hostCharacter = [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == '[' || c == ']' || c == ':';
    };
    if (host.empty() || !std::all_of(host.begin(), host.end(), hostCharacter)) {
        problem = "names no host";
        return false;
    }
    const auto pathCharacter = [](unsigned char c) {
        // Control characters, quotes, backslashes and bytes outside ASCII are refused here too,
        // under the same message as a space or a query.
        return c > ' ' && c < 127 && c != '?' && c != '#' && c != '"' && c != '\\';
    };
    if (!std::all_of(path.begin(), path.end(), pathCharacter)) {
        problem = "has a space, a query or a fragment in its path";
        return false;
    }
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    // The host is taken from rest again because the host view has lost its port by now. Scheme and
    // host do not depend on case and are lowered; the path may, so it keeps its own. A path of
    // "/Arc/" ends up as "/Arc".
    address = scheme + lowercase(rest.substr(0, slash)) + std::string(path);
    return true;
}

Settings readSettings(const std::string& text, const std::string& name,
                      std::vector<std::string>& warnings) {
    // A line with no "=" is reported rather than taken as a continuation or an error without a
    // line of its own.
    ini_allow_no_value = true;
    // Both switches are globals of inih, so they are set again before each parse.
    ini_allow_multiline = false;
    ReadState state;
    state.text = text;
    state.name = name;
    state.warnings = &warnings;
    const int failed = ini_parse_stream(readLine, &state, handleLine, &state);
    // A positive result is the number of the first line inih could not take; further bad lines get
    // no warning of their own. The rest of the text has still been read.
    if (failed > 0) {
        state.line = failed;
        state.warn("not a \"[section]\" or \"name = value\" line");
    }
    // Bindings wait until here because clearing defaults and finding conflicts need every line.
    // The tables still hold the defaults at this point.
    applyBindings(state, false, state.settings.bindings.keys);
    applyBindings(state, true, state.settings.bindings.pad);
    return state.settings;
}

// Yields usable settings whatever happens: a missing file gives the defaults silently, and one
// that is unreadable or too large gives them with a warning.
Settings loadSettings(const std::string& path, std::vector<std::string>& warnings) {
    std::string text, problem;
    switch (readWholeFile(path, text, problem)) {
        case ReadOutcome::Missing:
            return Settings{};
        case ReadOutcome::Failed:
            warnings.push_back(path + ": cannot be read (" + problem +
                               "); the default settings apply");
            return Settings{};
        case ReadOutcome::TooLarge:
            warnings.push_back(path + ": larger than " + sizeText(kPlayerFileLimit) +
                               ", more than any settings file; it is not read, and the "
                               "default settings apply");
            return Settings{};
        case ReadOutcome::Read:
            break;
    }
    return readSettings(text, path, warnings);
}

// The text has to read back through readSettings to the same values, so a new setting needs both a
// line here and a branch in its section's reader. saveSettingLines uses it only to begin a file
// that is missing.
std::string settingsFileText(const Settings& settings) {
    const ScreenChoice& screen = settings.screen;
    std::string text =
        "# Arcwing settings. Lines starting with # or ; are comments. When the game saves a\n"
        "# choice (F10 turns the picture, F11 switches fullscreen, the options screen) it\n"
        "# changes only that line.\n"
        "\n"
        "[display]\n"
        "# upright: portrait, text upright; upright-other: turned the other way; wide: landscape\n"
        "presentation = " +
        std::string(presentationInfo(screen.presentation).name) +
        "\n"
        "# window scale from 1 to 16, or auto for the largest that fits the display\n"
        "scale = " +
        (screen.scale > 0 ? std::to_string(screen.scale) : std::string("auto")) +
        "\n"
        "# yes or no\n"
        "fullscreen = " +
        (screen.fullscreen ? "yes" : "no") +
        "\n"
        "# on: frames wait for the display's refresh (no tearing); off: a 60 Hz clock paces\n"
        "# them, for a display whose vsync is broken\n"
        "vsync = " +
        (screen.vsync ? "on" : "off") +
        "\n"
        "\n"
        "[sound]\n"
        "# the whole game's volume in percent, 0 to 100; the game's volume keys work within it\n"
        "volume = " +
        std::to_string(settings.volume) +
        "\n"
        "\n"
        "[scores]\n"
        "# The online score service your finished games are sent to once you enter your\n"
        "# initials, as http://host:port or https://host; empty: none, and nothing is sent.\n"
        "# The service replays each run before it lists it.\n"
        "service = " +
        settings.scoresService +
        "\n"
        "\n"
        "[keys]\n"
        "# Several keys per action, separated by commas; an empty list leaves the action\n"
        "# without a key. Names as SDL gives them, in any case: A to Z, 0 to 9, Up, Down,\n"
        "# Left, Right, Space, Return, Tab, Backspace, Escape, Left Shift, Right Ctrl, F1 to\n"
        "# F12, Keypad 0 to Keypad 9 and Keypad Enter; comma, semicolon, hash and equals by\n"
        "# those words.\n"
        "# Directions are as seen on the screen, whichever way the picture is turned.\n";
    for (const ActionInfo& info : kActions) {
        text += std::string(info.name) + " = " + boundNames(settings.bindings, info.action, false) +
                "\n";
    }
    text +=
        "\n"
        "[pad]\n"
        "# Buttons of a game controller, by SDL's names for them: a, b, x, y, back, guide,\n"
        "# start, leftstick, rightstick, leftshoulder, rightshoulder, dpup, dpdown, dpleft,\n"
        "# dpright, misc1, paddle1 to paddle4, touchpad. The left stick always moves.\n"
        "# A pad SDL does not know can be described in gamecontrollerdb.txt beside this file.\n";
    for (const ActionInfo& info : kActions) {
        text += std::string(info.name) + " = " + boundNames(settings.bindings, info.action, true) +
                "\n";
    }
    return text;
}

// Changes one setting and keeps every other line's text. section and name must be given in lower
// case, as they are compared with lowered text. Every matching line is replaced, since the reader
// lets the last one win and an untouched duplicate could override the new value.
std::string withSetting(const std::string& text, const std::string& section,
                        const std::string& name, const std::string& value) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::string setting = name + " = " + value;

    std::string current;
    // lastInSection follows the last line of the section that is not blank, comments included.
    // With "[display]" at 0, "scale = 2" at 1, a blank at 2 and "[sound]" at 3, a new setting goes
    // in at 2, above the blank. If a section appears twice, the later one receives it.
    int header = -1, lastInSection = -1;
    bool replaced = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view t = trim(lines[i]);
        if (!t.empty() && t.front() == '[' && t.find(']') != std::string_view::npos) {
            current = lowercase(trim(t.substr(1, t.find(']') - 1)));
            if (current == section) {
                header = lastInSection = static_cast<int>(i);
            }
            continue;
        }
        if (current != section || t.empty()) {
            continue;
        }
        lastInSection = static_cast<int>(i);
        if (t.front() == '#' || t.front() == ';') {
            continue;
        }
        // inih accepts ':' as well as '=' after a name, so a line written either way has to be
        // found.
        const std::size_t equals = t.find_first_of("=:");
        if (equals != std::string_view::npos && lowercase(trim(t.substr(0, equals))) == name) {
            lines[i] = setting;
            replaced = true;
        }
    }
    if (!replaced) {
        if (header >= 0) {
            lines.insert(lines.begin() + lastInSection + 1, setting);
        } else {
            // A blank line sets the new section apart, unless the text is empty or already ends
            // with one.
            if (!lines.empty() && !trim(lines.back()).empty()) {
                lines.emplace_back();
            }
            lines.push_back("[" + section + "]");
            lines.push_back(setting);
        }
    }
    std::string out;
    // Each line gets a newline, the last included, so the result ends in one even if the text did
    // not.
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// Applies all the lines in memory and replaces the file once, so related choices are saved
// together. A file that exists but cannot be read whole stops the save, because writing the
// defaults over it would lose the player's settings.
bool saveSettingLines(const std::string& path, const std::vector<SettingLine>& lines,
                      std::string& error) {
    std::string text, problem;
    switch (readWholeFile(path, text, problem)) {
        case ReadOutcome::Read:
            break;
        case ReadOutcome::Missing:
            // The first save starts from the full commented defaults, so the new file shows the
            // other settings as well as the one being saved.
            text = settingsFileText(Settings{});
            break;
        case ReadOutcome::Failed:
            error = path + " cannot be read (" + problem + "); it is left as it is";
            return false;
        case ReadOutcome::TooLarge:
            error =
                path + " is larger than " + sizeText(kPlayerFileLimit) + "; it is left as it is";
            return false;
    }
    for (const SettingLine& line : lines)
        text = withSetting(text, line.section, line.name, line.value);
    return replaceFile(path, text, error);
}

}  // namespace arcwing
