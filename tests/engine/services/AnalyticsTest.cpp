/*
 * Checks where an analytics event goes: into a list in memory, as a line of JSON into a file, and
 * to a listener. The service is static and shared by all tests, so the fixture resets it before
 * and after a test and gives the test a folder of its own. A typical test sets the file,
 * initializes, sends events and compares the list, the lines on disk and the log. Much of the
 * weight lies on failure: bad paths, full files, torn lines and throwing listeners may cost a log
 * entry, but not the event in memory.
 */
#include "engine/services/Analytics.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty list, so a line count also tells whether the file
// was written. A last line without a newline still counts as a line, which the torn line test
// relies on.
std::vector<std::string> ReadLines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied into a string because the pointer from getenv may stop being valid
    // once the variable is changed. A null value removes the variable for the scope.
    ScopedEnv(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (_old) {
            setenv(_name.c_str(), _old->c_str(), 1);
        } else {
            unsetenv(_name.c_str());
        }
    }

private:
    std::string _name;
    // Without a value the variable was not set before, so the destructor removes it. That keeps
    // "unset" apart from "set but empty".
    std::optional<std::string> _old;
};

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearEntries();
        Analytics::Reset();
        // Process id and test name together keep test processes that run side by side out of each
        // other's folders.
        _dir = fs::temp_directory_path() / ("velmora-analytics-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override {
        Analytics::Reset();
        // The error_code overloads do not throw, which matters because most tests have no
        // "readonly" folder. Its rights are restored before the removal, so that anything inside
        // can be deleted.
        std::error_code error;
        fs::permissions(_dir / "readonly", fs::perms::owner_all, error);
        fs::remove_all(_dir, error);
    }

    fs::path _dir;
};

} // namespace

TEST_F(AnalyticsTest, FileHoldsOneJsonLinePerEventInOrder) {
    // The folder does not exist yet: the service creates it.
    fs::path path = _dir / "data" / "analytics.jsonl";
    Analytics::SetFile(path.string());
    Analytics::Initialize();
    const std::pair<ProgressionStatus, std::string> sent[] = {
        {ProgressionStatus::Start, "Level 1"},
        {ProgressionStatus::Fail, "Level 1"},
        {ProgressionStatus::Start, "Level 1"},
        {ProgressionStatus::Complete, "Level 1"},
        // Names that would break a hand-written JSON line or the one-line-per-event layout.
        {ProgressionStatus::Start, "quote \" back\\slash"},
        {ProgressionStatus::Complete, "two\nlines\tand tab"},
        {ProgressionStatus::Fail, "Fjörð 城"},
    };
    for (const auto& [status, name] : sent)
        Analytics::ProgressionEvent(status, name);

    const std::vector<AnalyticsEvent>& events = Analytics::Events();
    std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(events.size(), std::size(sent));
    // Seven events must give seven lines. If the newline in "two\nlines" were written unescaped,
    // there would be eight.
    ASSERT_EQ(lines.size(), std::size(sent));
    for (size_t i = 0; i < std::size(sent); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(events[i].status, sent[i].first);
        EXPECT_EQ(events[i].name, sent[i].second);
        // No clock is set in this test, so the event has no game time, and the line must leave the
        // key out instead of writing null.
        EXPECT_FALSE(events[i].gameTime.has_value());

        // With false as the third argument a malformed line gives a discarded value, not an
        // exception, so the next assertion can fail and print the line.
        nlohmann::json line = nlohmann::json::parse(lines[i], nullptr, false);
        ASSERT_TRUE(line.is_object()) << lines[i];
        EXPECT_EQ(line.value("status", ""), ProgressionStatusName(sent[i].first));
        EXPECT_EQ(line.value("name", ""), sent[i].second);
        EXPECT_EQ(line.value("time", ""), events[i].time);
        EXPECT_FALSE(line.contains("gameTime"));
    }
    EXPECT_STREQ(ProgressionStatusName(ProgressionStatus::Start), "start");
    EXPECT_STREQ(ProgressionStatusName(ProgressionStatus::Complete), "complete");
    EXPECT_STREQ(ProgressionStatusName(ProgressionStatus::Fail), "fail");
    EXPECT_EQ(Log::Count(LogLevel::Warning) + Log::Count(LogLevel::Error), 0u);
}

TEST_F(AnalyticsTest, FileIsAppendedToAndFollowsSetFile) {
    fs::path first = _dir / "first.jsonl";
    fs::path second = _dir / "second.jsonl";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the service appends to the file.
    std::ofstream(first) << "{\"earlier\": \"session\"}\n";
    Analytics::Initialize();

    Analytics::SetFile(first.string());
    Analytics::ProgressionEvent(ProgressionStatus::Start, "a");
    Analytics::SetFile(second.string());
    Analytics::ProgressionEvent(ProgressionStatus::Start, "b");
    Analytics::SetFile("");
    Analytics::ProgressionEvent(ProgressionStatus::Start, "c");
    Analytics::SetFile(first.string());
    Analytics::ProgressionEvent(ProgressionStatus::Complete, "d");

    std::vector<std::string> firstLines = ReadLines(first);
    // The earlier line, "a" and "d": coming back to a file continues it and does not truncate it.
    ASSERT_EQ(firstLines.size(), 3u);
    EXPECT_EQ(firstLines[0], "{\"earlier\": \"session\"}");
    EXPECT_EQ(nlohmann::json::parse(firstLines[1])["name"], "a");
    EXPECT_EQ(nlohmann::json::parse(firstLines[2])["name"], "d");
    std::vector<std::string> secondLines = ReadLines(second);
    ASSERT_EQ(secondLines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(secondLines[0])["name"], "b");
    // All four events are in memory although the files hold only three of them; "c" is in neither.
    EXPECT_EQ(Analytics::Events().size(), 4u);
}

TEST_F(AnalyticsTest, UnwritableLocationLogsOneErrorAndKeepsEveryEvent) {
    std::ofstream(_dir / "plain-file") << "not a folder\n";
    fs::create_directories(_dir / "a-folder");
    fs::create_directories(_dir / "readonly");
    fs::permissions(_dir / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
    // Root writes into read-only folders, so that row only means something for other users.
    bool readOnlyHolds = !std::ofstream(_dir / "readonly" / "probe").is_open();

    struct Case {
        const char* what;
        fs::path path;
        bool skip;
    };
    // Each row fails in its own way: a folder cannot be made below a plain file, a folder cannot
    // be opened for writing, and a read-only folder takes no new file.
    const Case cases[] = {
        {"folder under a plain file", _dir / "plain-file" / "sub" / "analytics.jsonl", false},
        {"path is a folder", _dir / "a-folder", false},
        {"read-only folder", _dir / "readonly" / "analytics.jsonl", !readOnlyHolds},
    };
    Analytics::Initialize();
    for (const Case& c : cases) {
        if (c.skip) continue;
        SCOPED_TRACE(c.what);
        // Log and events are emptied for each row, so the counts below belong to one path: four
        // events, but a single error. The failure is reported once per location, not once per
        // event.
        Log::ClearEntries();
        Analytics::Clear();
        Analytics::SetFile(c.path.string());
        for (int i = 0; i < 4; ++i)
            EXPECT_NO_THROW(Analytics::ProgressionEvent(ProgressionStatus::Start, "L" + std::to_string(i)));
        EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
        EXPECT_TRUE(Log::Contains(c.path.string()));
        ASSERT_EQ(Analytics::Events().size(), 4u);
        EXPECT_EQ(Analytics::Events()[3].name, "L3");
    }

    // A working path afterwards writes again: the failure belonged to the old location.
    fs::path good = _dir / "good.jsonl";
    Log::ClearEntries();
    Analytics::SetFile(good.string());
    Analytics::ProgressionEvent(ProgressionStatus::Complete, "after");
    EXPECT_EQ(ReadLines(good).size(), 1u);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

// SetUp leaves the service uninitialized. Two early events share one warning, and the event after
// Initialize adds none, so the count stays at 1 while all three events are kept.
TEST_F(AnalyticsTest, EventsBeforeInitializeAreRecordedWithOneWarning) {
    Analytics::ProgressionEvent(ProgressionStatus::Start, "early 1");
    Analytics::ProgressionEvent(ProgressionStatus::Fail, "early 2");
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(Log::Contains("before Initialize"));

    Analytics::Initialize();
    EXPECT_TRUE(Analytics::IsInitialized());
    Analytics::ProgressionEvent(ProgressionStatus::Start, "on time");
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
    ASSERT_EQ(Analytics::Events().size(), 3u);
    EXPECT_EQ(Analytics::Events()[1].name, "early 2");
}

TEST_F(AnalyticsTest, ListenerSeesEveryEventAndItsExceptionsStayInside) {
    Analytics::Initialize();
    double gameTime = 1.5;
    // The clock captures the variable by reference, so changing it between events moves the game
    // time: the first event gets 1.5, the later two 4.25.
    Analytics::SetClock([&] { return gameTime; });
    std::vector<AnalyticsEvent> heard;
    Analytics::SetListener([&](const AnalyticsEvent& event) {
        // The copy is stored before the throw, so "bad" is among the three events heard.
        heard.push_back(event);
        if (event.name == "bad") throw std::runtime_error("trace is full");
    });
    fs::path path = _dir / "analytics.jsonl";
    Analytics::SetFile(path.string());

    Analytics::ProgressionEvent(ProgressionStatus::Start, "one");
    gameTime = 4.25;
    EXPECT_NO_THROW(Analytics::ProgressionEvent(ProgressionStatus::Fail, "bad"));
    Analytics::ProgressionEvent(ProgressionStatus::Complete, "three");

    ASSERT_EQ(heard.size(), 3u);
    ASSERT_EQ(Analytics::Events().size(), 3u);
    for (size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].name, Analytics::Events()[i].name);
        EXPECT_EQ(heard[i].status, Analytics::Events()[i].status);
        EXPECT_EQ(heard[i].time, Analytics::Events()[i].time);
    }
    EXPECT_EQ(heard[0].gameTime, 1.5);
    EXPECT_EQ(heard[2].gameTime, 4.25);
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
    EXPECT_TRUE(Log::Contains("trace is full"));

    std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(lines[1])["gameTime"], 4.25);
}

TEST_F(AnalyticsTest, TimeIsIsoUtcWithMilliseconds) {
    using namespace std::chrono;
    {
        // A zone far from UTC, so local time in place of UTC shows.
        ScopedEnv zone("TZ", "JST-9");
        tzset();
        // The rows cover the epoch, a leap day in a century year with milliseconds padded to 007,
        // an ordinary time, and a time before 1970. For -1 the seconds must round down: second -1
        // plus 999 ms gives 23:59:59.999, whereas rounding toward zero would leave second 0 and -1
        // ms.
        const std::pair<int64_t, const char*> cases[] = {
            {0, "1970-01-01T00:00:00.000Z"},
            {951782400007, "2000-02-29T00:00:00.007Z"},
            {1700000000123, "2023-11-14T22:13:20.123Z"},
            {-1, "1969-12-31T23:59:59.999Z"},
        };
        for (const auto& [ms, expected] : cases) {
            EXPECT_EQ(Analytics::FormatTime(system_clock::time_point(milliseconds(ms))), expected) << ms;
        }
    }
    // The old TZ is back in the environment once the scope ends, but the C library keeps the zone
    // it read until this call.
    tzset();

    // ISO strings of one width sort like the times they name.
    std::string before = Analytics::FormatTime(system_clock::now());
    Analytics::ProgressionEvent(ProgressionStatus::Start, "now");
    std::string after = Analytics::FormatTime(system_clock::now());
    const std::string& stamped = Analytics::Events().at(0).time;
    // Both comparisons allow equality, because all three times can fall in the same millisecond.
    EXPECT_LE(before, stamped);
    EXPECT_LE(stamped, after);
}

TEST_F(AnalyticsTest, DefaultPathSitsInTheUserDataFolder) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/home");
        EXPECT_EQ(Analytics::DefaultPath(), "/data/home/velmora/analytics.jsonl");
    }
    {
        // With XDG_DATA_HOME removed the path is built from HOME and .local/share. Both variables
        // are set here, so the result does not depend on the machine.
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", "/home/player");
        EXPECT_EQ(Analytics::DefaultPath(), "/home/player/.local/share/velmora/analytics.jsonl");
    }
}

TEST_F(AnalyticsTest, AFullFileBecomesThePreviousGenerationAndAPipeIsNeverOpened) {
    Analytics::Initialize();
    fs::path file = _dir / "analytics.jsonl";
    Analytics::SetFile(file.string());
    std::string name(200, 'n');
    // The name alone is 200 bytes, so a line is longer than that, and this many events must pass
    // the cap and start a new file.
    size_t events = Analytics::MaxFileBytes / 200 + 10;
    for (size_t i = 0; i < events; ++i)
        Analytics::ProgressionEvent(ProgressionStatus::Start, name);
    ASSERT_TRUE(fs::exists(_dir / "analytics.jsonl.1"));
    EXPECT_LE(fs::file_size(_dir / "analytics.jsonl.1"), Analytics::MaxFileBytes) << "never over the cap";
    // The old file has to be nearly full: it is closed only when the next line would not fit, and
    // such a line is far shorter than 1000 bytes.
    EXPECT_GT(fs::file_size(_dir / "analytics.jsonl.1"), Analytics::MaxFileBytes - 1000);
    // The two files together hold every event, so none is lost or written twice when the file
    // changes over.
    EXPECT_EQ(ReadLines(_dir / "analytics.jsonl.1").size() + ReadLines(file).size(), events);

    fs::path fifo = _dir / "pipe";
    // Opening a pipe for writing blocks until a reader comes, and there is none here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Analytics::SetFile(fifo.string());
    Analytics::ProgressionEvent(ProgressionStatus::Fail, "1"); // would block on open
    EXPECT_TRUE(Log::Contains("is not a regular file; events are kept in memory only"));
    // The extra one is the event sent to the pipe. Memory has a cap of its own, so with more
    // events than MaxEvents only that many remain.
    EXPECT_EQ(Analytics::Events().size(), std::min(events + 1, Analytics::MaxEvents)); // the latest ones
    EXPECT_EQ(Analytics::Events().back().status, ProgressionStatus::Fail);
}

TEST_F(AnalyticsTest, ATornLineIsNeverJoinedToTheNextAndAFullDiskIsSaidOnce) {
    Analytics::Initialize();
    fs::path file = _dir / "analytics.jsonl";
    // The text stops inside a value and has no newline, as after a write that was cut off.
    std::ofstream(file, std::ios::binary) << "{\"time\":\"2024-05-01T12:30:05.042Z\",\"status\":\"st";
    Analytics::SetFile(file.string());
    Analytics::ProgressionEvent(ProgressionStatus::Start, "7");
    std::vector<std::string> lines = ReadLines(file);
    // Two lines mean that the service ended the torn line before it wrote its own. Joined to it,
    // the new event would be unreadable too.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].back(), 't') << "the torn line stays as it was";
    EXPECT_EQ(nlohmann::json::parse(lines[1])["name"], "7") << "the next event is a line of its own";

    Log::ClearEntries();
    // On Linux this device fails writes with "no space left", which stands for a full disk without
    // filling one.
    Analytics::SetFile("/dev/full");
    Analytics::ProgressionEvent(ProgressionStatus::Complete, "7");
    Analytics::ProgressionEvent(ProgressionStatus::Start, "8");
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
    EXPECT_EQ(Analytics::Events().back().name, "8") << "the game goes on with the events in memory";
}
