// The command line: every value outside what a run can honour is refused with a message naming
// the option (the executable exits with 2), and nothing is converted out of range. Also built
// with clang's sanitizers, which check float-to-integer conversions.
#include "AppOptions.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

// Puts a program name in front, where a real command line has it, so the cases list only options.
// The array has no closing null pointer, so argc alone marks its end.
AppOptions::Outcome ParseLine(std::vector<const char*> args, AppOptions& options, std::string& error) {
    args.insert(args.begin(), "velmora");
    return AppOptions::Parse(static_cast<int>(args.size()), args.data(), options, error);
}

} // namespace

TEST(AppOptions, ValuesOutOfRangeOrNotNumbersAreRefusedWithTheOptionNamed) {
    struct Case {
        std::vector<const char*> args;
        // Only the start of the expected message; the cases that spell out more also pin the
        // range.
        const char* error;
    };
    // The values cover exponents, non-finite numbers, signs, fractions and overflow.
    // 18446744073709551616 is one above the largest 64-bit unsigned value, so it must be refused
    // and not wrap to 0.
    const Case cases[] = {
        {{"--frames", "1e10"}, "--frames takes a whole number from 0 to 10000000, not \"1e10\""},
        {{"--frames", "nan"}, "--frames takes a whole number"},
        {{"--frames", "inf"}, "--frames takes a whole number"},
        {{"--frames", "-1"}, "--frames takes a whole number"},
        {{"--frames", "2.5"}, "--frames takes a whole number"},
        {{"--frames", "99999999999999999999999"}, "--frames takes a whole number"},
        {{"--autoplay", "1e10"}, "--autoplay takes a whole number from 0 to 100000"},
        {{"--seed", "nan"}, "--seed takes a whole number from 0 to 18446744073709551615"},
        {{"--seed", "18446744073709551616"}, "--seed takes a whole number"},
        {{"--seed", "inf"}, "--seed takes a whole number"},
        {{"--dt", "nan"}, "--dt takes seconds from 0.001 to 1, not \"nan\""},
        {{"--dt", "inf"}, "--dt takes seconds"},
        {{"--dt", "1e-7"}, "--dt takes seconds"},
        {{"--dt", "0"}, "--dt takes seconds"},
        {{"--dt", "2"}, "--dt takes seconds"},
        {{"--frames"}, "--frames needs a value"},
        {{"--settings", ""}, "--settings needs a value, not an empty text"},
        {{"--fly"}, "unknown option --fly"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so an error left by one cannot satisfy the next.
        AppOptions options;
        std::string error;
        EXPECT_EQ(ParseLine(c.args, options, error), AppOptions::Outcome::Invalid) << c.error;
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that the message begins with the expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }

    AppOptions options;
    std::string error;
    // The limits themselves are accepted. This is an ASSERT because the checks below read the
    // options it fills.
    ASSERT_EQ(ParseLine({"--frames", "10000000", "--seed", "18446744073709551615", "--dt", "0.001",
                         "--autoplay", "3", "--trace", "t.jsonl"},
                        options, error),
              AppOptions::Outcome::Run)
        << error;
    EXPECT_EQ(options.frames, 10000000);
    // A double would round this seed up to 2 to the power of 64, so the exact match shows that no
    // digits were lost on the way.
    EXPECT_EQ(options.seed, UINT64_MAX);
    EXPECT_TRUE(options.hasSeed);
    EXPECT_DOUBLE_EQ(options.dt, 0.001);
    EXPECT_EQ(options.autoplay, 3);
    EXPECT_EQ(ParseLine({"--help"}, options, error), AppOptions::Outcome::Help);
}

TEST(AppOptions, ATraceOverAFileTheRunReadsIsRefused) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run side by side out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("velmora-options-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string script = (folder / "a.script").string();
    std::ofstream(script) << "frames 1\n";
    AppOptions options;
    options.script = script;
    // The second path adds a "." step, so comparing the texts alone would miss the clash.
    // settings.json is never created here, so its clash must be found without the file existing.
    // An empty text marks the trace that is allowed.
    const std::pair<std::string, const char*> cases[] = {
        {script, "names the same file as --script"},
        {(folder / "." / "a.script").string(), "names the same file as --script"},
        {(folder / "settings.json").string(), "names the same file as the settings file"},
        {(folder / "trace.jsonl").string(), ""},
    };
    for (const auto& [trace, error] : cases) {
        options.trace = trace;
        std::string clash = options.CheckOutputs((folder / "settings.json").string());
        if (*error == '\0')
            EXPECT_EQ(clash, "");
        else
            EXPECT_NE(clash.find(error), std::string::npos) << trace << ": " << clash;
    }
    fs::remove_all(folder);
}
