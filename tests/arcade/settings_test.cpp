// The settings file: good and bad lines, rebinding, the file the game writes, and saving one
// choice without disturbing the player's other lines.
#include "arcade/settings.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "arcade/player_files.h"
#include "arcade/player_paths.h"

namespace arcwing {
namespace {

// Checks settings from text to values and back. Most tests hand a string to readSettings, compare
// the complete list of warnings, and inspect the resulting Settings; others turn that result into
// text with settingsFileText and read it again. Key names are looked up in both directions, since
// a file may hold old names while the writer uses current ones. The saving tests edit text with
// withSetting and then do the same to real files in a Scratch folder, which is deleted when the
// test ends.
struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> warnings;  // exactly these, in order
    // Looks only at what the case's lines could have touched; a value those lines leave alone or
    // fail to set is expected at its default.
    std::function<void(const Settings&)> check;
};

TEST(Settings, LinesGoodAndBad) {
    const Case cases[] = {
        {"display choices",
         "[display]\npresentation = wide\nscale = 3\nfullscreen = yes\nvsync = off\n",
         {},
         [](const Settings& s) {
             EXPECT_EQ(s.screen.presentation, Presentation::Wide);
             EXPECT_EQ(s.screen.scale, 3);
             EXPECT_TRUE(s.screen.fullscreen);
             EXPECT_FALSE(s.screen.vsync);
         }},
        {"any case, auto scale, comments and blank lines",
         "# mine\n\n[Display]\n; note\nPresentation = Upright-Other\nscale = auto ; fits\n"
         "fullscreen = off\n",
         {},
         [](const Settings& s) {
             EXPECT_EQ(s.screen.presentation, Presentation::UprightOther);
             // Automatic scale is held as 0, which is also the default. The file has to say it in
             // words, though: the next case refuses "scale = 0".
             EXPECT_EQ(s.screen.scale, 0);
             EXPECT_FALSE(s.screen.fullscreen);
         }},
        {"bad values are skipped, the rest applies",
         "[display]\npresentation = sideways\nscale = 17\nscale = 0\nfullscreen = maybe\n"
         "scale = 2\nvsync = sometimes\n",
         {"t.ini:2: unknown presentation \"sideways\" (upright, upright-other or wide)",
          "t.ini:3: scale \"17\" is not auto or 1 to 16",
          "t.ini:4: scale \"0\" is not auto or 1 to 16",
          "t.ini:5: fullscreen \"maybe\" is not yes or no",
          "t.ini:7: vsync \"sometimes\" is not on or off"},
         [](const Settings& s) {
             EXPECT_EQ(s.screen.presentation, Presentation::Upright);
             EXPECT_EQ(s.screen.scale, 2);
             EXPECT_TRUE(s.screen.vsync);
         }},
        {"not a setting line",
         "[display]\njunk\nscale = 2\n",
         {"t.ini:2: \"junk\" is not a \"name = value\" line"},
         [](const Settings& s) { EXPECT_EQ(s.screen.scale, 2); }},
        {"unknown section: one warning",
         "[network]\nport = 3\nhost = 4\n[display]\nscale=4\n",
         {"t.ini:2: unknown section [network]"},
         [](const Settings& s) { EXPECT_EQ(s.screen.scale, 4); }},
        {"a score service, its address tidied",
         "[scores]\nservice = HTTP://Scores.Example:8080/arcwing/\n",
         {},
         [](const Settings& s) {
             // The scheme and host come back in lower case and the final slash is dropped, while
             // the port and the path stay.
             EXPECT_EQ(s.scoresService, "http://scores.example:8080/arcwing");
         }},
        {"https, an IPv6 host, and an empty service is none",
         "[scores]\nservice = https://[::1]:9\nservice =\n",
         {},
         [](const Settings& s) { EXPECT_EQ(s.scoresService, ""); }},
        {"a bad score service is a warning, and none is used",
         "[scores]\nservice = ftp://x\nservice = http://h:0\nservice = http://\n"
         "service = http://h/a b\nservice = http://h:80/?q\nserver = http://h\n",
         {"t.ini:2: service \"ftp://x\" is not an http:// or https:// address; no scores are sent",
          "t.ini:3: service \"http://h:0\" has no port from 1 to 65535 after its ':'; no scores "
          "are sent",
          "t.ini:4: service \"http://\" names no host; no scores are sent",
          "t.ini:5: service \"http://h/a b\" has a space, a query or a fragment in its path; no "
          "scores are sent",
          "t.ini:6: service \"http://h:80/?q\" has a space, a query or a fragment in its path; "
          "no scores are sent",
          "t.ini:7: unknown setting \"server\" in [scores]"},
         [](const Settings& s) { EXPECT_EQ(s.scoresService, ""); }},
        {"unknown setting and action",
         "[display]\nzoom = 2\n[keys]\nshoot = z\n",
         {"t.ini:2: unknown setting \"zoom\" in [display]", "t.ini:4: unknown action \"shoot\""},
         [](const Settings& s) { EXPECT_EQ(s.bindings.forKey(SDLK_z), Action::Fire); }},
        {"an unknown key ignores its whole line",
         "[keys]\nfire = f, blorp\n",
         {"t.ini:2: unknown key \"blorp\"; the line is ignored"},
         [](const Settings& s) {
             // The good key before the bad one is not bound either: f stays free, and fire keeps
             // its default z.
             EXPECT_EQ(s.bindings.forKey(SDLK_z), Action::Fire);
             EXPECT_EQ(s.bindings.forKey(SDLK_f), Action::None);
         }},
        {"rebinding replaces the action's keys",
         "[keys]\nfire = f, Left Ctrl\n",
         {},
         [](const Settings& s) {
             // The list takes the place of the defaults instead of adding to them, so z and space
             // stop firing. Actions the file does not mention, such as bomb on x, keep their keys.
             EXPECT_EQ(s.bindings.forKey(SDLK_f), Action::Fire);
             EXPECT_EQ(s.bindings.forKey(SDLK_LCTRL), Action::Fire);
             EXPECT_EQ(s.bindings.forKey(SDLK_z), Action::None);
             EXPECT_EQ(s.bindings.forKey(SDLK_SPACE), Action::None);
             EXPECT_EQ(s.bindings.forKey(SDLK_x), Action::Bomb);
         }},
        {"a key named in the file leaves its default action",
         "[keys]\nbomb = z\n",
         {},
         [](const Settings& s) {
             // Two rules meet here. Naming z for bomb takes it from fire, which still has space,
             // and bomb's new list replaces its default x.
             EXPECT_EQ(s.bindings.forKey(SDLK_z), Action::Bomb);
             EXPECT_EQ(s.bindings.forKey(SDLK_SPACE), Action::Fire);
             EXPECT_EQ(s.bindings.forKey(SDLK_x), Action::None);
         }},
        {"one key for two actions: the first line keeps it",
         "[keys]\nfire = f\nbomb = f, b\n",
         {"t.ini:3: \"F\" is already bound to fire on line 2"},
         [](const Settings& s) {
             // A key claimed by an earlier line is not taken over, unlike one held only by
             // default. Just that key is skipped: b on the same line is still bound, whereas an
             // unknown key would have cost the whole line.
             EXPECT_EQ(s.bindings.forKey(SDLK_f), Action::Fire);
             EXPECT_EQ(s.bindings.forKey(SDLK_b), Action::Bomb);
         }},
        {"keypad, aliases, an empty list",
         "[keys]\nup-left = [7], comma\nturn =\n",
         {},
         [](const Settings& s) {
             // The comma key is written as a word because the character itself separates the keys
             // of a list.
             EXPECT_EQ(s.bindings.forKey(SDLK_KP_7), Action::UpLeft);
             EXPECT_EQ(s.bindings.forKey(SDLK_COMMA), Action::UpLeft);
             // An empty list is valid and gives no warning; afterwards Tab does nothing.
             EXPECT_EQ(s.bindings.forKey(SDLK_TAB), Action::None);
         }},
        {"pad buttons",
         "[pad]\nstart = a\nfire = rightshoulder, x\nbomb = paddle\n",
         {"t.ini:4: unknown pad button \"paddle\"; the line is ignored"},
         [](const Settings& s) {
             // The numbers are SDL's controller buttons: a is 0, b is 1, x is 2, start is 6 and
             // the right shoulder is 10. Button 6 loses its default because start moved to a, and
             // button 1 keeps bomb because the line with "paddle" was ignored.
             EXPECT_EQ(s.bindings.forPad(0), Action::Start);
             EXPECT_EQ(s.bindings.forPad(6), Action::None);
             EXPECT_EQ(s.bindings.forPad(10), Action::Fire);
             EXPECT_EQ(s.bindings.forPad(2), Action::Fire);
             EXPECT_EQ(s.bindings.forPad(1), Action::Bomb);
         }},
        {"outside any section",
         "scale = 2\n[display\n",
         {"t.ini:1: setting outside a section ([display], [sound], [keys], [pad] or [scores])",
          "t.ini:2: not a \"[section]\" or \"name = value\" line"},
         [](const Settings& s) { EXPECT_EQ(s.screen.scale, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> warnings;
        // No file is opened here; "t.ini" is only the name that the warnings begin with.
        const Settings settings = readSettings(c.text, "t.ini", warnings);
        EXPECT_EQ(warnings, c.warnings);
        c.check(settings);
    }
}

// A scratch folder that is removed afterwards.
struct Scratch {
    std::string dir;
    Scratch() {
        // mkdtemp writes the finished name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/arcwing-settings-XXXXXX";
        dir = mkdtemp(pattern);
    }
    ~Scratch() { std::system(("rm -rf " + dir).c_str()); }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::string read(const std::string& name) const {
        std::ifstream in(dir + "/" + name);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Lists the top level only, in whatever order the system returns the names. Skipping names
    // that start with a dot removes "." and "..", and hidden files with them.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) {
                if (e->d_name[0] != '.')
                    names.push_back(e->d_name);
            }
            closedir(d);
        }
        return names;
    }
};

// Files written when the game ran on SDL 1.2 name some keys as it did; they read as the same
// keys, and the game writes today's names.
TEST(Settings, OldKeyNamesReadAsTodays) {
    for (const OldKeyName& renamed : kOldKeyNames) {
        SCOPED_TRACE(renamed.old);
        // Both lookups are asserted before the codes are compared, because two failed ones could
        // leave both at SDLK_UNKNOWN and pass as equal.
        SDL_Keycode old = SDLK_UNKNOWN, current = SDLK_UNKNOWN;
        ASSERT_TRUE(keyFromName(renamed.current, current));
        ASSERT_TRUE(keyFromName(renamed.old, old));
        EXPECT_EQ(old, current);
        EXPECT_EQ(keyName(old), renamed.current);
    }
    struct KeyCase {
        const char* name;
        SDL_Keycode key;
        const char* written;
    };
    // Each name is read and then written back, and the two spellings may differ: "[1]" becomes
    // "Keypad 1". "enter" means the keypad's key and "return" the main one, so they must not be
    // merged.
    const KeyCase cases[] = {
        {"left ctrl", SDLK_LCTRL, "Left Ctrl"},
        {"[1]", SDLK_KP_1, "Keypad 1"},
        {"enter", SDLK_KP_ENTER, "Keypad Enter"},
        {"return", SDLK_RETURN, "Return"},
        {"z", SDLK_z, "Z"},
        {"SPACE", SDLK_SPACE, "Space"},
        {"f10", SDLK_F10, "F10"},
        {"up", SDLK_UP, "Up"},
        {"comma", SDLK_COMMA, "comma"},
        {"Keypad 7", SDLK_KP_7, "Keypad 7"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Keycode key = SDLK_UNKNOWN;
        ASSERT_TRUE(keyFromName(c.name, key));
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(keyName(key), c.written);
    }
    SDL_Keycode key = SDLK_UNKNOWN;
    // The bracket form does not stretch to any number: "[10]" names no key and must be refused,
    // not shortened to a keypad digit.
    EXPECT_FALSE(keyFromName("[10]", key));
    EXPECT_FALSE(keyFromName("unknown key", key));

    std::vector<std::string> warnings;
    // Old and current spellings are mixed in one file here, to show that lists accept them just as
    // the single lookups above do.
    const Settings old =
        readSettings("[keys]\nfire = left ctrl, [0]\nstart = enter\nup-left = [7], page up\n",
                     "old.ini", warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(old.bindings.forKey(SDLK_LCTRL), Action::Fire);
    EXPECT_EQ(old.bindings.forKey(SDLK_KP_0), Action::Fire);
    EXPECT_EQ(old.bindings.forKey(SDLK_KP_ENTER), Action::Start);
    EXPECT_EQ(old.bindings.forKey(SDLK_PAGEUP), Action::UpLeft);
    const std::string written = settingsFileText(old);
    // The writer does not keep the order typed: left ctrl came first in the text, yet Keypad 0 is
    // written first. A change to that order would alter the files players already have.
    EXPECT_NE(written.find("fire = Keypad 0, Left Ctrl\n"), std::string::npos) << written;
    EXPECT_NE(written.find("start = Keypad Enter\n"), std::string::npos) << written;
}

// inih reads a line into a buffer of 200 bytes and would take the rest of a longer line for a
// line of its own: a long line is refused whole, with a warning naming it, and never split.
TEST(Settings, LongLinesAreReadWholeOrRefusedWhole) {
    const std::string pad(250, 'x');
    struct LongCase {
        const char* name;
        std::string text;
        std::vector<std::string> warnings;
        std::function<void(const Settings&)> check;
    };
    // Of the 200 bytes, one goes to the newline and one to the closing null, which leaves 198 for
    // the text.
    const std::string refused = "longer than 198 characters; the whole line is ignored";
    const LongCase cases[] = {
        {"a long comment ending like a setting binds nothing",
         "[keys]\n# " + pad + " coin = escape\n",
         {"long.ini:2: " + refused},
         [](const Settings& s) {
             // Both keys must still have their defaults: the end of the comment mentions coin and
             // escape, and none of it may be taken for a setting.
             EXPECT_EQ(s.bindings.forKey(SDLK_ESCAPE), Action::Pause);
             EXPECT_EQ(s.bindings.forKey(SDLK_5), Action::Coin);
         }},
        {"a long key list is refused whole, and the defaults stay",
         [] {
             std::string keys;
             // Seventy times "z, " is 210 characters, so with "fire = " before it and "f" after it
             // the line has 218, well over the limit.
             for (int i = 0; i < 70; ++i) keys += "z, ";
             return "[keys]\nfire = " + keys + "f\n[display]\nscale = 2\n";
         }(),
         {"long.ini:2: " + refused},
         [](const Settings& s) {
             EXPECT_EQ(s.bindings.forKey(SDLK_z), Action::Fire);
             // This is the check that tells the outcomes apart. z fires by default anyway, but f
             // would be bound if the end of the line had been read.
             EXPECT_EQ(s.bindings.forKey(SDLK_f), Action::None);
             EXPECT_EQ(s.screen.scale, 2) << "the lines after it are read";
         }},
        {"the longest line that fits is read",
         "[display]\nscale = 3" + std::string(188, ' ') + "\n",
         {},
         [](const Settings& s) { EXPECT_EQ(s.screen.scale, 3); }},
        {"a long last line without an end",
         "[display]\nscale = 3\n# " + pad,
         {"long.ini:3: " + refused},
         [](const Settings& s) { EXPECT_EQ(s.screen.scale, 3); }},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> warnings;
        const Settings settings = readSettings(c.text, "long.ini", warnings);
        EXPECT_EQ(warnings, c.warnings);
        c.check(settings);
    }
}

TEST(Settings, TheWrittenFileReadsBackWithoutWarnings) {
    Settings settings;
    // Wide, scale 2 and vsync off all differ from the defaults (upright, 0 and on), so a value the
    // writer left out would come back as its default and fail below.
    settings.screen = {Presentation::Wide, 2, true, false};
    settings.scoresService = "http://127.0.0.1:8080";
    std::vector<std::string> warnings;
    // Only the bindings are taken from this text. They are the defaults with fire and bomb
    // changed, and they include the comma key, which has to be written as a word to survive the
    // trip.
    settings.bindings =
        readSettings("[keys]\nfire = f, comma\n[pad]\nbomb = y\n", "t", warnings).bindings;
    const Settings back = readSettings(settingsFileText(settings), "written", warnings);
    // The same list has collected the warnings of both reads so far, so this covers the
    // hand-written text too. The message is evaluated only on failure, so front() is never called
    // on an empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(back.screen.presentation, Presentation::Wide);
    EXPECT_EQ(back.screen.scale, 2);
    EXPECT_TRUE(back.screen.fullscreen);
    EXPECT_FALSE(back.screen.vsync);
    EXPECT_EQ(back.scoresService, settings.scoresService);
    // The complete tables are compared, so a key that was lost, added or moved to another action
    // shows up even if no line above names it.
    EXPECT_EQ(back.bindings.keys, settings.bindings.keys);
    EXPECT_EQ(back.bindings.pad, settings.bindings.pad);
    // And the defaults themselves.
    const Settings defaults = readSettings(settingsFileText(Settings{}), "defaults", warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(defaults.bindings.keys, defaultBindings().keys);
}

TEST(Settings, SavingAChoiceKeepsThePlayersOtherLines) {
    // Holds what a careless rewrite would lose: the player's comments, odd spacing, blank lines,
    // and sections both before and after the one being changed.
    const std::string mine =
        "# my settings\n[keys]\nfire = f   ; the F key\n\n[display]\n# turned for my desk\n"
        "presentation = upright\nscale = 2\n\n[pad]\nstart = a\n";
    struct Edit {
        const char* name;
        const char* value;
        std::string expected;
    };
    // A name already in the section is changed where it stands. A new one goes after the section's
    // last setting and before the blank line, so it does not end up under [pad].
    const Edit edits[] = {
        {"presentation", "wide",
         "# my settings\n[keys]\nfire = f   ; the F key\n\n[display]\n# turned for my desk\n"
         "presentation = wide\nscale = 2\n\n[pad]\nstart = a\n"},
        {"fullscreen", "yes",
         "# my settings\n[keys]\nfire = f   ; the F key\n\n[display]\n# turned for my desk\n"
         "presentation = upright\nscale = 2\nfullscreen = yes\n\n[pad]\nstart = a\n"},
    };
    // Each edit starts from the untouched text, not from the previous result, which is why the
    // second still expects upright.
    for (const Edit& e : edits) {
        EXPECT_EQ(withSetting(mine, "display", e.name, e.value), e.expected);
    }
    // The text has neither the section nor a final newline. The line must be ended first, or the
    // new header would be joined to "fire = f".
    EXPECT_EQ(withSetting("[keys]\nfire = f", "display", "fullscreen", "no"),
              "[keys]\nfire = f\n\n[display]\nfullscreen = no\n");

    Scratch scratch;
    // The arcwing folder does not exist yet, so the first save has to create it as well as the
    // file.
    const std::string path = scratch.dir + "/arcwing/arcwing.ini";
    std::string error;
    // No file yet: a whole commented file, with the choice in it.
    ASSERT_TRUE(saveDisplaySetting(path, "presentation", "wide", error)) << error;
    std::vector<std::string> warnings;
    EXPECT_EQ(loadSettings(path, warnings).screen.presentation, Presentation::Wide);
    EXPECT_TRUE(warnings.empty());
    // An existing file: only that line changes, and nothing is left beside it.
    ASSERT_TRUE(replaceFile(path, mine, error)) << error;
    // The file now holds the player's text in place of the generated one, and saving must give the
    // same result as the withSetting edit above.
    ASSERT_TRUE(saveDisplaySetting(path, "presentation", "wide", error)) << error;
    EXPECT_EQ(scratch.read("arcwing/arcwing.ini"), edits[0].expected);
    EXPECT_EQ(scratch.files(), std::vector<std::string>{"arcwing"});
}

TEST(Settings, MissingFileIsSilentAndPathsFollowXdg) {
    Scratch scratch;
    std::vector<std::string> warnings;
    // Only the warnings matter here, so the returned settings are ignored: having no file is the
    // normal state before a first save.
    loadSettings(scratch.dir + "/none.ini", warnings);
    EXPECT_TRUE(warnings.empty());

    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    // The text is copied before setenv is called, since that may invalidate the pointer from
    // getenv. Afterwards the pointer only tells whether the variable was set at all.
    const std::string saved = savedConfig ? savedConfig : "";
    setenv("XDG_CONFIG_HOME", "/x/config", 1);
    EXPECT_EQ(defaultSettingsPath(), "/x/config/arcwing/arcwing.ini");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // ignored, as the standard says
    // A relative path is not joined to anything; the result falls back to .config in the home
    // folder.
    EXPECT_EQ(defaultSettingsPath(),
              std::string(std::getenv("HOME")) + "/.config/arcwing/arcwing.ini");
    // The environment is shared by the tests in this process, so it is put back. A variable that
    // was unset is removed again, not left behind as an empty one.
    savedConfig ? setenv("XDG_CONFIG_HOME", saved.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace arcwing
