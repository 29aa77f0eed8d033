// Reading recordings: a recording cut off in its last line (the program that wrote it died)
// plays to where it ends, with a warning naming the line; a bad line anywhere else is an
// error naming it. The stream reader agrees with the whole-file reader, and reads a run of
// any length a line at a time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "arcade/temp_folder.h"
#include "record/input_script.h"

namespace arcwing {
namespace {

using testing::TempFolder;
using testing::writeText;

struct Read {
    int events = 0;
    int lastFrame = -1;
    std::string error, warning;
};

Read wholeFile(const std::string& text) {
    std::istringstream in(text);
    const ScriptParseResult parsed = parseInputScript(in);
    Read r;
    r.events = static_cast<int>(parsed.events.size());
    r.lastFrame = parsed.events.empty() ? -1 : parsed.events.back().frame;
    r.error = parsed.error;
    r.warning = parsed.warning;
    return r;
}

Read stream(const std::string& path) {
    RecordingReader reader;
    std::string problem;
    Read r;
    if (!reader.open(path, problem)) {
        r.error = problem;
        return r;
    }
    ScriptEvent e;
    while (reader.next(e)) {
        ++r.events;
        r.lastFrame = e.frame;
    }
    r.error = reader.error();
    r.warning = reader.warning();
    return r;
}

TEST(Recordings, ACutOffLastLineIsLeftOutWithAWarning) {
    struct Case {
        const char* name;
        std::string text;
        int events;
        std::string error, warning;  // the start of each; "" : none
    };
    const std::string start = "# a run\n0 9 down\n";
    const Case cases[] = {
        {"cut after the button", start + "5 0", 1, "", "line 3 is cut off"},
        {"cut in the action", start + "5 9 do", 1, "", "line 3 is cut off"},
        {"cut in the frame", start + "5", 1, "", "line 3 is cut off"},
        {"a whole last line without its end", start + "5 9 up", 2, "", ""},
        {"a cut comment", start + "# frame 5: a ga", 1, "", ""},
        {"a bad line before the end is an error", start + "5 0\n7 9 up\n", 0,
         "line 3: expected \"FRAME BUTTON down|up\"", ""},
        {"a bad last line with its end is an error", start + "5 fire down\n", 0,
         "line 3: button \"fire\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        writeText(dir / "run.input", c.text);
        for (const Read& r : {wholeFile(c.text), stream(dir / "run.input")}) {
            if (c.error.empty()) {  // (the stream has given the events before a bad line)
                EXPECT_EQ(r.events, c.events);
            }
            EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
            EXPECT_EQ(c.error.empty(), r.error.empty()) << r.error;
            EXPECT_EQ(r.warning.rfind(c.warning, 0), 0u) << r.warning;
            EXPECT_EQ(c.warning.empty(), r.warning.empty()) << r.warning;
        }
    }
}

TEST(Recordings, TheStreamReadsLongRunsAndRefusesWhatItCannotPlay) {
    struct Case {
        const char* name;
        std::string text;
        int events;
        std::string error;
    };
    const Case cases[] = {
        {"a comment longer than any line kept",
         "0 9 down\n#" + std::string(100000, 'x') + "\n5 9 up\n", 2, ""},
        {"an event line longer than any kept", "0 9 down\n5" + std::string(5000, ' ') + "9 up\n", 1,
         "line 2: longer than 4096 characters"},
        {"an event before the one above it", "5 9 down\n3 9 up\n", 1,
         "line 2: frame 3 comes after frame 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        writeText(dir / "run.input", c.text);
        const Read r = stream(dir / "run.input");
        EXPECT_EQ(r.events, c.events);
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
        EXPECT_EQ(c.error.empty(), r.error.empty()) << r.error;
    }

    // A long run, read through a line at a time, with its length line.
    TempFolder dir;
    std::string text = "# a long run\n";
    for (int frame = 0; frame < 200000; ++frame) {
        text += std::to_string(frame) + (frame % 2 ? " 12 up\n" : " 12 down\n");
    }
    text += "# frames: 200001, state 0000000000000000 (the run ends here)\n";
    writeText(dir / "long.input", text);
    RecordingReader reader;
    std::string problem;
    ASSERT_TRUE(reader.open(dir / "long.input", problem)) << problem;
    ScriptEvent e;
    int events = 0;
    while (reader.next(e)) ++events;
    EXPECT_EQ(events, 200000);
    EXPECT_EQ(e.frame, 199999);
    EXPECT_EQ(reader.frames(), 200001);
    EXPECT_EQ(reader.error(), "");
}

// The run's length is read only from a whole line, and only when it is a length a run can
// have: a cut "# frames: 8" (the rest of the number lost) would end the watching at frame 8.
TEST(Recordings, TheLengthLineCountsOnlyWhenWholeAndSane) {
    struct Case {
        const char* name;
        std::string last;
        long frames;
        std::string error, warning;  // the start of each; "" : none
    };
    const std::string start = "# a run\n0 9 down\n900 9 up\n";
    const Case cases[] = {
        {"whole", "# frames: 1200, state 00ff (the run ends here)\n", 1200, "", ""},
        {"cut in its number", "# frames: 8", -1, "", "line 4 is cut off (a length line"},
        {"cut after its number", "# frames: 1200, sta", -1, "", "line 4 is cut off"},
        {"beyond ten hours", "# frames: 2160001, state 00\n", -1, "line 4: the run's length", ""},
        {"beyond any number", "# frames: 99999999999999999999999\n", -1, "line 4: the run's length",
         ""},
        {"not a number", "# frames: many\n", -1, "line 4: the run's length", ""},
        {"negative", "# frames: -5\n", -1, "line 4: the run's length", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        writeText(dir / "run.input", start + c.last);
        RecordingReader reader;
        std::string problem;
        ASSERT_TRUE(reader.open(dir / "run.input", problem)) << problem;
        ScriptEvent e;
        int events = 0;
        while (reader.next(e)) ++events;
        EXPECT_EQ(events, 2);
        EXPECT_EQ(reader.frames(), c.frames);
        EXPECT_EQ(reader.error().rfind(c.error, 0), 0u) << reader.error();
        EXPECT_EQ(c.error.empty(), reader.error().empty()) << reader.error();
        EXPECT_EQ(reader.warning().rfind(c.warning, 0), 0u) << reader.warning();
        EXPECT_EQ(c.warning.empty(), reader.warning().empty()) << reader.warning();
    }
}

// A FIFO in a recording's place is refused at once instead of waiting for a writer.
TEST(Recordings, AFifoIsRefusedWithoutWaiting) {
    TempFolder dir;
    ASSERT_EQ(mkfifo((dir / "run.input").c_str(), 0600), 0);
    RecordingReader reader;
    std::string problem;
    EXPECT_FALSE(reader.open(dir / "run.input", problem));
    EXPECT_EQ(problem, "it is a FIFO, not a regular file");
}

}  // namespace
}  // namespace arcwing
