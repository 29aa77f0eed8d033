// The desktop game's command line: options, values, and errors that name what was wrong.
#include "arcade/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace arcwing {
namespace {

// Puts a program name in front, as argv[0], so the tests list only the real arguments. The vector
// is taken by value, which leaves a caller's own list, such as a Case's args, unchanged by the
// insertion.
CommandLineResult parse(std::vector<const char*> args, CommandLine& line, std::string& error) {
    args.insert(args.begin(), "arcwing");
    return parseCommandLine(static_cast<int>(args.size()), args.data(), line, error);
}

TEST(CommandLine, OptionsApply) {
    CommandLine line;
    std::string error;
    ASSERT_EQ(parse({"--wide", "--scale", "4", "--fullscreen", "--settings", "/tmp/a.ini", "--data",
                     "../arcwing-data"},
                    line, error),
              CommandLineResult::Run)
        << error;
    EXPECT_EQ(line.presentation, Presentation::Wide);
    EXPECT_EQ(line.scale, 4);
    // Comparing an optional with a plain value checks two things at once, since an empty optional
    // never equals true or false.
    EXPECT_EQ(line.fullscreen, true);
    EXPECT_EQ(line.settingsPath, "/tmp/a.ini");
    EXPECT_EQ(line.dataDir, "../arcwing-data");

    EXPECT_FALSE(line.vsync.has_value());
    // The same options again with the value joined by an equals sign, where the call above gave it
    // as a separate word.
    ASSERT_EQ(parse({"--presentation=upright-other", "--scale=2", "--window", "--vsync", "off"},
                    line, error),
              CommandLineResult::Run);
    EXPECT_EQ(line.vsync, false);
    ASSERT_EQ(parse({"--vsync=on"}, line, error), CommandLineResult::Run);
    EXPECT_EQ(line.vsync, true);
    ASSERT_EQ(parse({"--presentation=upright-other", "--scale=2", "--window"}, line, error),
              CommandLineResult::Run);
    EXPECT_EQ(line.presentation, Presentation::UprightOther);
    EXPECT_EQ(line.scale, 2);
    // False here means --window was given; an option left out gives an empty optional instead, as
    // checked below.
    EXPECT_EQ(line.fullscreen, false);

    // The line still holds UprightOther and a windowed choice from the previous call, so these
    // checks pass only if parsing clears earlier results.
    ASSERT_EQ(parse({}, line, error), CommandLineResult::Run);
    EXPECT_FALSE(line.presentation.has_value());
    EXPECT_FALSE(line.fullscreen.has_value());
    EXPECT_EQ(parse({"-h"}, line, error), CommandLineResult::Exit);
    EXPECT_EQ(parse({"--version"}, line, error), CommandLineResult::Exit);
}

TEST(CommandLine, ErrorsNameTheOptionOrValue) {
    struct Case {
        std::vector<const char*> args;
        const char* named;  // must appear in the message
    };
    // Covers unknown options, a stray word, missing or empty values, numbers just outside the
    // range (0 and 17), trailing characters after a number, and a value given to a plain switch.
    // Where a value is at fault, most cases expect it in quotes, so a bare digit elsewhere in the
    // message does not count.
    const Case cases[] = {
        {{"--frobnicate"}, "--frobnicate"},
        {{"-x"}, "-x"},
        {{"game.ini"}, "game.ini"},
        {{"--scale"}, "--scale"},
        {{"--scale", "0"}, "\"0\""},
        {{"--scale", "17"}, "\"17\""},
        {{"--scale", "3x"}, "\"3x\""},
        {{"--scale="}, "--scale"},
        {{"--presentation", "sideways"}, "sideways"},
        {{"--fullscreen=yes"}, "--fullscreen"},
        {{"--settings"}, "--settings"},
        {{"--data"}, "--data"},
        {{"--vsync"}, "--vsync"},
        {{"--vsync", "yes"}, "\"yes\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // Both are fresh for each case, so a message left by an earlier one cannot satisfy the
        // search.
        CommandLine line;
        std::string error;
        EXPECT_EQ(parse(c.args, line, error), CommandLineResult::Error);
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

TEST(CommandLine, HelpListsEveryOption) {
    const std::string usage = usageText();
    // This list is written by hand: a new option is checked only once it is added here.
    for (const char* name : {"--help", "--version", "--upright", "--upright-other", "--wide",
                             "--presentation", "--scale", "--fullscreen", "--window", "--vsync",
                             "--settings", "--write-settings", "--data"}) {
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace arcwing
