// The front-ends as programs: the console variant without its joystick, and the desktop game
// facing a broken install or a bad option.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/run_command.h"

namespace arcwing {
namespace {

TEST(ConsoleVariant, NoJoystickIsAFailureWithItsMessage) {
    const std::string binary = ARCWING_CONSOLE_BIN;
    // An empty path stands for a build without this program, and the test is then skipped instead
    // of failed.
    if (binary.empty())
        GTEST_SKIP() << "console variant not built";
    // The dummy drivers let the program start without a display or sound device, so the disabled
    // joystick is what stops it.
    const CommandOutcome o = runCommand("cd " ARCWING_ASSET_DIR
                                        " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                                        "SDL_JOYSTICK_DISABLED=1 " +
                                        binary);
    EXPECT_EQ(o.status, 1);
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // test: nothing may be printed before the message.
    EXPECT_EQ(o.output.rfind("Couldn't open the joystick: ", 0), 0u) << o.output;
}

TEST(DesktopGame, MissingAssetsAreNamedBeforeAnyWindow) {
    char empty[] = "/tmp/arcwing-no-assets-XXXXXX";
    ASSERT_NE(mkdtemp(empty), nullptr);
    const CommandOutcome o = runCommand(
        std::string("cd ") + empty + " && SDL_VIDEODRIVER=dummy " ARCWING_DESKTOP_BIN " --data .");
    // The folder is removed before the checks, so a failed one doesn't leave it behind.
    rmdir(empty);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.output.find("title.png"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("sounds/coin-au.wav"), std::string::npos);
    EXPECT_NE(o.output.find("--target assets"), std::string::npos);
}

TEST(DesktopGame, UnknownOptionIsRefused) {
    const CommandOutcome o = runCommand(ARCWING_DESKTOP_BIN " --warp-speed");
    // Status 2 sets a wrong command line apart from the status 1 of a failed start.
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.output.find("unknown option"), std::string::npos) << o.output;
}

}  // namespace
}  // namespace arcwing
