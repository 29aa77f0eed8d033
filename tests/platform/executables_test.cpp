// The front-ends as programs: the console variant without its joystick, and the desktop game
// facing a broken install or a bad option.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace arcwing {
namespace {

struct Outcome {
    int status = -1;
    std::string output;  // standard output and standard error
};

Outcome run(const std::string& command) {
    Outcome outcome;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return outcome;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr)
        outcome.output += buffer.data();
    const int raw = pclose(pipe);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return outcome;
}

TEST(ConsoleVariant, NoJoystickIsAFailureWithItsMessage) {
    const std::string binary = ARCWING_CONSOLE_BIN;
    if (binary.empty())
        GTEST_SKIP() << "console variant not built";
    const Outcome o = run("cd " ARCWING_ASSET_DIR
                          " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                          "SDL_JOYSTICK_DISABLED=1 " +
                          binary);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.output.rfind("Couldn't open the joystick: ", 0), 0u) << o.output;
}

TEST(DesktopGame, MissingAssetsAreNamedBeforeAnyWindow) {
    char empty[] = "/tmp/arcwing-no-assets-XXXXXX";
    ASSERT_NE(mkdtemp(empty), nullptr);
    const Outcome o =
        run(std::string("cd ") + empty + " && SDL_VIDEODRIVER=dummy " ARCWING_DESKTOP_BIN);
    rmdir(empty);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.output.find("title.png"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("sounds/coin-au.wav"), std::string::npos);
    EXPECT_NE(o.output.find("--target assets"), std::string::npos);
}

TEST(DesktopGame, UnknownOptionIsRefused) {
    const Outcome o = run(ARCWING_DESKTOP_BIN " --warp-speed");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.output.find("unknown option"), std::string::npos) << o.output;
}

}  // namespace
}  // namespace arcwing
