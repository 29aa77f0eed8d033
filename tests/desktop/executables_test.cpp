// The front-ends as programs: the console variant without its joystick, and the desktop game
// facing a broken install or a bad option.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop/desktop_screen.h"
#include "support/run_command.h"

namespace arcwing {
namespace {

// Runs the built programs through the shell with runCommand and checks each exit status together
// with text in the output. The statuses follow one scheme: 0 for success, 1 when a run cannot go
// on with what it finds, 2 for a bad command line. Tests that need files make their own folder
// under /tmp and remove it afterwards, so no state passes from one test to the next.
TEST(ConsoleVariant, NoJoystickIsAFailureWithItsMessage) {
    const std::string binary = ARCWING_CONSOLE_BIN;
    // Must come before the run: with an empty name the command would be just the cd and the
    // assignments, which the shell can complete with status 0.
    if (binary.empty())
        GTEST_SKIP() << "console variant not built";
    const CommandOutcome o = runCommand("cd " ARCWING_ASSET_DIR
                                        " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                                        "SDL_JOYSTICK_DISABLED=1 " +
                                        binary);
    EXPECT_EQ(o.status, 1);
    // rfind from position 0 can match only at the very start, so a line printed before the message
    // fails this.
    EXPECT_EQ(o.output.rfind("Couldn't open the joystick: ", 0), 0u) << o.output;
}

TEST(DesktopGame, MissingAssetsAreNamedBeforeAnyWindow) {
    char empty[] = "/tmp/arcwing-no-assets-XXXXXX";
    // mkdtemp writes the real name over the X's, so the template has to be a writable array.
    ASSERT_NE(mkdtemp(empty), nullptr);
    const CommandOutcome o = runCommand(
        std::string("cd ") + empty + " && SDL_VIDEODRIVER=dummy " ARCWING_DESKTOP_BIN " --data .");
    rmdir(empty);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.output.find("title.png"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("sounds/coin-au.wav"), std::string::npos);
    EXPECT_NE(o.output.find("--target assets"), std::string::npos);
}

// SDL draws off screen when it reaches no display; the game says so and stops instead of
// playing on where nobody can see it. A driver without a window is fine when asked for.
TEST(DesktopGame, NoDisplayIsAnErrorNotAnUnseenGame) {
    // True means windowless and not asked for. With "x11,dummy" requested, "offscreen" is not in
    // the list and counts as unseen; with "x11,offscreen" it is, so the result is false. No driver
    // at all also counts as windowless.
    EXPECT_TRUE(windowlessVideoDriver("offscreen", nullptr));
    EXPECT_TRUE(windowlessVideoDriver("dummy", ""));
    EXPECT_TRUE(windowlessVideoDriver("offscreen", "x11,dummy"));
    EXPECT_TRUE(windowlessVideoDriver(nullptr, nullptr));
    EXPECT_FALSE(windowlessVideoDriver("x11", nullptr));
    EXPECT_FALSE(windowlessVideoDriver("wayland", "x11"));
    EXPECT_FALSE(windowlessVideoDriver("dummy", "dummy"));
    EXPECT_FALSE(windowlessVideoDriver("offscreen", "x11,offscreen"));

    char home[] = "/tmp/arcwing-no-display-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    // Unsetting the variables stops an inherited driver or Wayland session from giving the game a
    // display, and the XDG folders keep the run away from the user's own files.
    const CommandOutcome o =
        runCommand(std::string("env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "
                               "DISPLAY=:65000 XDG_CONFIG_HOME=") +
                   home + " XDG_DATA_HOME=" + home + " " ARCWING_DESKTOP_BIN);
    std::system((std::string("rm -rf ") + home).c_str());
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.output.find("no display to open a window on (DISPLAY=:65000"), std::string::npos)
        << o.output;
}

TEST(DesktopGame, UnknownOptionIsRefused) {
    const CommandOutcome o = runCommand(ARCWING_DESKTOP_BIN " --warp-speed");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.output.find("unknown option"), std::string::npos) << o.output;
}

TEST(DesktopGame, BadValuesAreErrorsNamingThem) {
    const CommandOutcome o = runCommand(ARCWING_DESKTOP_BIN " --presentation sideways");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.output.find("sideways"), std::string::npos) << o.output;
    const CommandOutcome help = runCommand(ARCWING_DESKTOP_BIN " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--write-settings"), std::string::npos) << help.output;
}

// The runner's help is its usage on standard output and success, whatever else is given; an
// unknown option is still an error.
TEST(Runner, HelpPrintsTheUsage) {
    // The last case puts help after a valid option. Standard error is discarded, so the usage has
    // to arrive on standard output.
    for (const char* args : {" --help", " -h", " --frames 10 --help"}) {
        SCOPED_TRACE(args);
        const CommandOutcome o = runCommand(std::string(ARCWING_REPLAY) + args + " 2>/dev/null");
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.output.rfind("usage: arcwing-replay", 0), 0u) << o.output;
    }
    // Begins with "--help" but is a different option, so a prefix match would fail here.
    EXPECT_EQ(runCommand(ARCWING_REPLAY " --helpful").status, 2);
}

TEST(DesktopGame, WriteSettingsNeverReplacesThePlayersFile) {
    char folder[] = "/tmp/arcwing-write-settings-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The config subfolder does not exist yet, so the first run has to create it.
    const std::string path = std::string(folder) + "/config/arcwing.ini";
    const std::string command =
        std::string(ARCWING_DESKTOP_BIN " --wide --write-settings --settings ") + path;
    const CommandOutcome first = runCommand(command);
    EXPECT_EQ(first.status, 0) << first.output;
    FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    std::array<char, 8192> text{};
    // Reads at most 8191 bytes; the count read is the index of the terminator, which therefore
    // always fits.
    text[std::fread(text.data(), 1, text.size() - 1, file)] = '\0';
    std::fclose(file);
    EXPECT_NE(std::string(text.data()).find("presentation = wide\n"), std::string::npos);
    const CommandOutcome second = runCommand(command);
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.output.find("already exists"), std::string::npos) << second.output;
    std::system((std::string("rm -rf ") + folder).c_str());
}

}  // namespace
}  // namespace arcwing
