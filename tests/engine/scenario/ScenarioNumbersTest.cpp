// Script lines whose numbers a run cannot honour, and script files that are not scripts: each is
// an error naming the line or the file, found before anything runs. Also built with clang's
// sanitizers, which check the float-to-integer conversions these numbers once went through.
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/Trace.h"
#include "support/RuntimeFixture.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace Engine;
using namespace EngineTests;

using ScriptChecks = RuntimeTest;

// Each row is loaded as the second line, behind a valid "frames 1", so the error has to count
// lines to reach "t.script:2: ". One runner serves all rows, and each bad row expects exactly one
// error, so a Load must drop the errors of the Load before it.
TEST_F(ScriptChecks, ScriptNumbersOutOfRangeOrNotWholeAreErrorsNamingTheLine) {
    Trace trace(*runtime);
    // The step sets the upper limit for "seconds": 1000000 frames of 1/60 s make 16666.66667 s,
    // the figure a row below expects. Another step here changes that message.
    ScenarioRunner runner(*runtime, trace, 1.0 / 60.0);
    struct Case {
        const char* line;
        const char* error; // empty: the line is fine
    };
    // The sizes are picked by type: 3000000000 does not fit a signed 32-bit int, 1e39 is above the
    // largest float (about 3.4e38), and 1e300 fits only a double. 1e10 fits a float, so only the
    // range check can refuse it.
    const Case cases[] = {
        {"\v", ""},
        {"\f", ""},
        {" \v\f\t\r", ""},
        {"frames 0", ""},
        {"frames 1000000", ""},
        {"seconds 0.5", ""},
        {"frames 1e300", "\"frames\" takes a number of frames from 0 to 1000000"},
        {"frames 3000000000", "from 0 to 1000000"},
        {"frames -1", "from 0 to 1000000"},
        {"frames 2.9", "\"frames\" takes a whole number, not 2.9"},
        {"frames nan", "\"nan\" is not a number"},
        {"frames inf", "\"inf\" is not a number"},
        {"seconds 1e12", "\"seconds\" takes seconds from 0 to 16666.66667"},
        {"seconds -0.5", "from 0 to"},
        {"drag Canvas/Area 1 1 2.5", "the frame count of a drag is a whole number from 1 to 1000000"},
        {"drag Canvas/Area 1 1 1e10", "\"1e10\" is outside 1000000"},
        {"drag 1e300 5 1 1 3", "the screen point is outside 1000000"},
        {"move 1e39 0", "\"1e39\" is outside 1000000"},
        {"joystick 0 -1e300", "is outside 1000000"},
        {"tap 1e20 1", "the screen point is outside"},
    };
    for (const Case& c : cases) {
        bool ok = runner.Load(std::string("frames 1\n") + c.line + "\n", "t.script");
        if (*c.error == '\0') {
            EXPECT_TRUE(ok) << c.line << ": " << (runner.Errors().empty() ? "" : runner.Errors()[0]);
            continue;
        }
        // Fatal, because the next lines index the first error.
        ASSERT_EQ(runner.Errors().size(), 1u) << c.line;
        EXPECT_NE(runner.Errors()[0].find("t.script:2: "), std::string::npos) << runner.Errors()[0];
        EXPECT_NE(runner.Errors()[0].find(c.error), std::string::npos) << runner.Errors()[0];
    }
}

TEST_F(ScriptChecks, ScriptFilesThatAreNotScriptsAreRefusedBeforeReading) {
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("velmora-scripts-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string big = (folder / "big.script").string();
    {
        std::ofstream out(big);
        // "frames 1\n" is 9 bytes and the loop runs once more than the limit divided by 9, so the
        // file ends just over it: with 1048576 bytes, 116509 lines make 1048581. The lines are
        // valid, which leaves length as the only reason to refuse.
        for (size_t i = 0; i <= ScenarioRunner::MaxScriptBytes / 9; ++i)
            out << "frames 1\n";
    }
    // Nobody writes to this pipe, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    Trace trace(*runtime);
    ScenarioRunner runner(*runtime, trace);
    const std::pair<std::string, const char*> cases[] = {
        {folder.string(), "not a regular file, so not a script"},
        {"/dev/zero", "not a regular file, so not a script"},
        {(folder / "absent.script").string(), "cannot open the script (No such file or directory)"},
        {(folder / "pipe").string(), "not a regular file, so not a script"}, // never waited on
        {big, "longer than 1024 KB, more than any script"},
    };
    for (const auto& [path, error] : cases) {
        EXPECT_FALSE(runner.LoadFile(path)) << path;
        ASSERT_EQ(runner.Errors().size(), 1u) << path;
        EXPECT_EQ(runner.Errors()[0], path + ": " + error);
        EXPECT_FALSE(runner.Run()) << "a refused script runs nothing";
    }
    fs::remove_all(folder);
}
