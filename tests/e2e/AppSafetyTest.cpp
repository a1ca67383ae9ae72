// The velmora executable against what a player or a file can do to it: bad options, inputs that
// are not files, a trace over an input, settings files that are not settings, and kills at any
// moment of play. Each ends with a clear message and exit code, and the settings file always
// parses with the two level counters equal.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What one run left behind, filled in by AppSafety::Run. A normal exit sets exitCode and leaves
// signal at 0; a death by signal sets signal and leaves exitCode at -1. timedOut marks only a kill
// at the deadline, so a planned kill can be told from a hang.
struct RunResult {
    int exitCode = -1; // -1: killed by a signal
    int signal = 0;
    bool timedOut = false;
    std::string output; // stdout and stderr together
};

// A file that is missing or cannot be opened reads as an empty string, so a test comparing its
// text fails with a message rather than an exception.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AppSafety : public ::testing::Test {
protected:
    // A skip returns before the temporary folder is made, so dir stays empty and TearDown has
    // nothing to remove.
    void SetUp() override {
        std::error_code error;
        exe = fs::read_symlink("/proc/self/exe", error).parent_path() / "velmora";
        if (error || ::access(exe.c_str(), X_OK) != 0) GTEST_SKIP() << "no velmora next to the test";
        // mkdtemp writes the final name over the six X in place, so this has to be a writable
        // array and dir is taken from it only afterwards.
        char pattern[] = "/tmp/velmora-safety-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        content = fs::path(VELMORA_SOURCE_DIR) / "content";
    }
    void TearDown() override {
        // The error code overload keeps a failed removal from throwing out of the teardown.
        std::error_code error;
        if (!dir.empty()) fs::remove_all(dir, error);
    }

    // Runs the game with args (the content folder added); killed after `seconds`, or with
    // `prefix` (e.g. strace) in front of it.
    RunResult Run(std::vector<std::string> args, double seconds = 60, std::vector<std::string> prefix = {},
                  double killAfter = -1) {
        // Each run writes its own numbered file, out1.txt, then out2.txt, so no run reads
        // another's output. A file, unlike a pipe, cannot fill up and block the child while the
        // parent only polls.
        fs::path out = dir / ("out" + std::to_string(++runs) + ".txt");
        // The prefix comes first, so with strace it is strace that execvp starts and the game is
        // its argument; with no prefix the game itself is argv[0].
        std::vector<std::string> argv = prefix;
        argv.push_back(exe.string());
        argv.insert(argv.end(), {"--content", content.string()});
        argv.insert(argv.end(), args.begin(), args.end());
        pid_t child = ::fork();
        if (child == 0) {
            // Both streams are duplicated from this one descriptor and share its file position, so
            // stdout and stderr follow each other instead of overwriting.
            int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1); // a killed run cannot free anything
            // execvp wants a null-terminated array of mutable pointers. These point into the
            // strings of argv, which must not change before the call. If the exec fails, _exit
            // ends the child with 127 without running the test program's own exit handlers in the
            // copy.
            std::vector<char*> raw;
            for (std::string& arg : argv)
                raw.push_back(arg.data());
            raw.push_back(nullptr);
            ::execvp(raw[0], raw.data());
            ::_exit(127);
        }
        RunResult result;
        auto start = std::chrono::steady_clock::now();
        int status = 0;
        // The only way out is a successful waitpid, so status is always filled in below and the
        // child is reaped, after a kill too.
        for (;;) {
            if (::waitpid(child, &status, WNOHANG) == child) break;
            double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // The planned kill leaves timedOut false; a negative killAfter means there is none.
            if (killAfter >= 0 && elapsed >= killAfter) {
                ::kill(child, SIGKILL);
                // Sends the planned kill once and hands later passes over to the deadline check.
                killAfter = -1;
            } else if (elapsed > seconds) {
                // This branch may run again every 5 ms until the child is gone. The repeated
                // signal cannot hit another process, because the pid stays taken until waitpid
                // collects it.
                result.timedOut = true;
                ::kill(child, SIGKILL);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
        result.output = ReadFile(out);
        return result;
    }

    // The settings file parses and both level counters agree.
    ::testing::AssertionResult CountersAgree(const fs::path& settings) {
        if (!fs::exists(settings)) return ::testing::AssertionSuccess(); // killed before the first save
        // With exceptions turned off a torn file comes back as a discarded value, so the failure
        // can show the file's text.
        nlohmann::json values = nlohmann::json::parse(ReadFile(settings), nullptr, false);
        if (values.is_discarded() || !values.is_object())
            return ::testing::AssertionFailure() << "unreadable settings: " << ReadFile(settings);
        // A missing counter counts as 0: a file with neither passes, while NumLevel 2 without
        // NumScene is 2 against 0 and fails.
        if (values.value("NumLevel", 0) != values.value("NumScene", 0))
            return ::testing::AssertionFailure() << "counters apart: " << values.dump();
        return ::testing::AssertionSuccess();
    }

    fs::path exe, dir, content;
    // Counts the runs of one test, for the names of the output files.
    int runs = 0;
};

} // namespace

TEST_F(AppSafety, BadOptionsExitWithTwoAndSayWhich) {
    // Number parsers such as strtod accept nan and inf, so refusing them takes a check beyond
    // parsing.
    const std::vector<std::vector<std::string>> cases = {
        {"--frames", "1e10"}, {"--autoplay", "nan"}, {"--seed", "inf"},
        {"--dt", "nan"},      {"--dt", "1e-7"},      {"--nope"},
    };
    for (const auto& args : cases) {
        RunResult result = Run(args, 30);
        EXPECT_EQ(result.exitCode, 2) << args[0] << ": " << result.output;
        // Searching backwards from position 0 can match only at the very start, so any output
        // before the prefix fails this.
        EXPECT_EQ(result.output.rfind("velmora: ", 0), 0u) << result.output;
        EXPECT_NE(result.output.find(args[0]), std::string::npos) << result.output;
    }
}

TEST_F(AppSafety, InputsThatAreNotFilesNeitherHangNorGetReplaced) {
    // Opening a pipe for reading normally blocks until somebody opens it for writing, and nobody
    // does here.
    fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::path script = dir / "a.script";
    std::ofstream(script) << "frames 2\n";
    fs::path notes = dir / "notes.txt";
    std::ofstream(notes) << "my notes\n";

    RunResult pipe = Run({"--settings", fifo.string(), "--frames", "2"}, 60);
    EXPECT_FALSE(pipe.timedOut) << "a pipe as the settings file blocked the game";
    EXPECT_NE(pipe.output.find("is a pipe, not a settings file"), std::string::npos) << pipe.output;
    // A save that renames a new file over the path would have turned the pipe into a regular file.
    EXPECT_TRUE(fs::is_fifo(fifo));

    RunResult text = Run({"--settings", notes.string(), "--frames", "2"}, 60);
    EXPECT_NE(text.output.find("the settings are kept in memory only"), std::string::npos) << text.output;
    EXPECT_EQ(ReadFile(notes), "my notes\n");

    RunResult folder = Run({"--settings", (dir / "s.json").string(), "--script", dir.string()}, 60);
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_NE(folder.output.find("not a regular file, so not a script"), std::string::npos) << folder.output;

    // This device never ends, so reading it to the end would run into the time limit.
    RunResult zero = Run({"--settings", (dir / "s.json").string(), "--script", "/dev/zero"}, 60);
    EXPECT_FALSE(zero.timedOut);
    EXPECT_EQ(zero.exitCode, 1);

    // Opening the trace for writing would empty the script of the same name, so the clash has to
    // be refused before either is touched.
    RunResult clash = Run(
        {"--settings", (dir / "s.json").string(), "--script", script.string(), "--trace", script.string()},
        30);
    EXPECT_EQ(clash.exitCode, 2);
    EXPECT_EQ(ReadFile(script), "frames 2\n") << "the script was overwritten";
    RunResult overSettings =
        Run({"--settings", (dir / "s.json").string(), "--trace", (dir / "s.json").string()}, 30);
    EXPECT_EQ(overSettings.exitCode, 2) << overSettings.output;
}

TEST_F(AppSafety, WhatHappensBeforeTheTraceOpensIsInTheTraceAndAnalyticsGoNextToTheSettings) {
    fs::path settings = dir / "s.json";
    // The text has no closing brace and so does not parse. Unlike the notes above, which stay in
    // place, this file is expected to be moved aside.
    std::ofstream(settings) << "{\"#\": \"settings store\", \"NumLevel\": 2"; // this game's, cut short
    fs::path script = dir / "a.script";
    std::ofstream(script) << "frames 2\n";
    fs::path trace = dir / "trace.jsonl";
    RunResult result =
        Run({"--settings", settings.string(), "--script", script.string(), "--trace", trace.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(ReadFile(trace).find("is not a JSON object of settings; it was moved to"), std::string::npos);

    RunResult played = Run({"--settings", settings.string(), "--autoplay", "1", "--seed", "3"}, 120);
    EXPECT_EQ(played.exitCode, 0) << played.output;
    std::string analytics = ReadFile(dir / "analytics.jsonl");
    EXPECT_NE(analytics.find("\"status\":\"start\""), std::string::npos) << analytics;
}

TEST_F(AppSafety, KillsAtAnyMomentNeverLeaveTheCountersApart) {
    fs::path settings = dir / "s.json";
    // At random moments of play.
    std::mt19937 random(20);
    // The settings file is kept between rounds, so each round starts from whatever the last kill
    // left.
    for (int round = 0; round < 4; ++round) {
        double at = std::uniform_real_distribution<double>(0.2, 2.5)(random);
        RunResult result =
            Run({"--settings", settings.string(), "--autoplay", "30", "--seed", "1"}, 60, {}, at);
        // A run that ends before its kill is fine too, if it exits with 0.
        EXPECT_TRUE(result.signal == SIGKILL || result.exitCode == 0) << result.output;
        EXPECT_TRUE(CountersAgree(settings)) << "killed at " << at << " s";
    }

    // At each rename the store makes, where strace can. A level saves its counters as one rename,
    // and the reward loop saves a level's coins and stars (and a first visit to a room) as others:
    // whatever the kill, the counters agree, and no save ever advanced more than one level.
    if (::system("strace -o /dev/null true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no strace (or no tracing allowed here) for kills at each rename";
    int previousLevel = 0;
    for (int n = 1; n <= 8; ++n) {
        // Starting afresh with the same seed makes each run repeat the same play, so kill n falls
        // one rename later than kill n - 1.
        fs::remove(settings);
        RunResult result =
            Run({"--settings", settings.string(), "--autoplay", "3", "--seed", "1"}, 60,
                {"strace", "-f", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2", "-e",
                 std::string("inject=rename,renameat,renameat2:signal=KILL:when=").append(std::to_string(n))});
        // An exit code of 0 would mean the run finished with fewer than n renames.
        EXPECT_NE(result.exitCode, 0) << "the kill at rename " << n << " did not happen";
        EXPECT_TRUE(CountersAgree(settings)) << "killed at rename " << n;
        // The first kill stops the very first save, so there is no file to read yet.
        if (n > 1) {
            nlohmann::json values = nlohmann::json::parse(ReadFile(settings), nullptr, false);
            ASSERT_TRUE(values.is_object()) << "no settings after " << n - 1 << " saves";
            int level = values.value("NumLevel", 0);
            EXPECT_GE(level, previousLevel) << "killed at rename " << n;
            // The nth rename is the one that is stopped, so n - 1 saves are on disk: at n = 3 two
            // saves were made and the level can be at most 2.
            EXPECT_LE(level, n - 1) << "a save advanced more than one level";
            previousLevel = level;
        }
    }
    // The last pass, n = 8, left the level after seven saves here. The counter starts from 0, so 2
    // stands for the third level.
    EXPECT_GE(previousLevel, 2) << "seven saves reached the third level";
}

TEST_F(AppSafety, AScenePartlySetUpRunsWithWarningsAndExitsWithZero) {
    fs::path own = dir / "content";
    fs::create_directories(own / "scenes");
    std::ofstream(own / "game.json") << R"({"bootScene": "Bare", "scenes": ["Bare"]})";
    std::ofstream(own / "scenes" / "Bare.json")
        << R"({"type": "scene", "objects": [{"name": "Canvas", "components": [{"type": "CanvasControl"}]}]})";
    // Run reads this member when it is called, so the replacement must come before it.
    content = own;
    RunResult result = Run({"--settings", (dir / "s.json").string(), "--frames", "3"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("[warning] CanvasControl: there is no LevelManager in the scene"),
              std::string::npos)
        << result.output;
}

TEST_F(AppSafety, ReplaysAreBoundedAndEveryFailedWriteIsSaid) {
    // Not recordings: a device that never ends and a pipe nobody writes to end at once.
    std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Without the explicit std::string the two list elements would differ in type and the list
    // would not compile.
    for (const std::string& path : {std::string("/dev/zero"), fifo}) {
        RunResult refused = Run({"--replay", path}, 20);
        EXPECT_FALSE(refused.timedOut) << path;
        EXPECT_EQ(refused.exitCode, 1) << path;
        EXPECT_NE(refused.output.find("is not a regular file"), std::string::npos) << refused.output;
    }

    // A recording and its replay's trace: the warnings said before the trace opened are in it.
    std::string settings = (dir / "settings.json").string(), recording = (dir / "run.jsonl").string();
    ASSERT_EQ(Run({"--frames", "40", "--settings", settings, "--record", recording}).exitCode, 0);
    std::string text = ReadFile(recording);
    // Cuts the recording at its end line and adds the start of a frame 41, as if the writer had
    // died in the middle of a line.
    std::string torn = text.substr(0, text.rfind("{\"end\"")) + "{\"f\":41,\"dt\":0.0";
    std::ofstream(dir / "torn.jsonl", std::ios::binary) << torn;
    std::string trace = (dir / "trace.jsonl").string();
    RunResult replayed = Run({"--replay", (dir / "torn.jsonl").string(), "--seed", "3", "--trace", trace});
    EXPECT_EQ(replayed.exitCode, 0) << replayed.output;
    // The half-written frame 41 is not counted, neither as replayed nor in the total.
    EXPECT_NE(replayed.output.find("replayed 40 of 40"), std::string::npos) << replayed.output;
    std::string traced = ReadFile(trace);
    for (const char* said : {"the last line is cut short", "without its end line", "are ignored"})
        EXPECT_NE(traced.find(said), std::string::npos) << said << " is not in the trace:\n" << traced;

    // A full disk under the recording, the trace and the last frame: said, naming the file.
    RunResult full =
        Run({"--frames", "20", "--settings", settings, "--record", "/dev/full", "--trace", "/dev/full"});
    // /dev/full can be opened, but every write to it fails with "No space left on device", so the
    // error appears only at the write.
    EXPECT_NE(full.output.find("InputRecorder: /dev/full: cannot write line 1 (No space left on device)"),
              std::string::npos)
        << full.output;
    EXPECT_NE(full.output.find("Trace: /dev/full: cannot write line"), std::string::npos) << full.output;
    RunResult picture = Run({"--replay", recording, "--last-frame", "/dev/full"});
    EXPECT_EQ(picture.exitCode, 1);
    EXPECT_NE(picture.output.find("could not write /dev/full (No space left on device"), std::string::npos)
        << picture.output;

    // A header asking for a huge last frame: refused with a message, no gigabytes drawn.
    std::string big = text;
    // 18 is the length of the text replaced. If the header no longer holds that text, find returns
    // npos and replace throws, so the test cannot pass on an unchanged recording.
    big.replace(big.find("\"window\":[540,960]"), 18, "\"window\":[8000,8000]");
    std::ofstream(dir / "big.jsonl", std::ios::binary) << big;
    RunResult huge =
        Run({"--replay", (dir / "big.jsonl").string(), "--last-frame", (dir / "big.png").string()});
    EXPECT_EQ(huge.exitCode, 1);
    EXPECT_NE(huge.output.find("more than 4096 a side"), std::string::npos) << huge.output;
    // The refusal must come before the picture file is created.
    EXPECT_FALSE(fs::exists(dir / "big.png"));
}
