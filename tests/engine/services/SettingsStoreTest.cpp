/*
 * Runs a settings store against real files in a fresh temporary folder and checks both what it
 * returns and what it leaves on disk. Most tests write through one store and then open a second
 * one on the same path, so a value counts as saved once it can be read from the file. Others put a
 * foreign, broken or locked file in place first, and tell the outcomes apart by the log's messages
 * and counts. Forked children stand in for other running copies of the game and report through
 * their exit status or through the file itself.
 */
#include "engine/services/SettingsStore.h"
#include "engine/services/Log.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Gives a test its own folder, named by process id and test name, so tests running side by side do
// not meet on one file. Forked children inherit the path and work on the same file as their
// parent.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        // Tests count log entries exactly, so what an earlier test logged has to go first.
        Log::ClearEntries();
        folder =
            fs::temp_directory_path() / ("velmora-settings-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that died before TearDown may have left a folder of
        // this very name.
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = (folder / "settings.json").string();
    }
    void TearDown() override {
        // With an error code these calls report failure instead of throwing, so a clean-up problem
        // does not hide the test's own result.
        std::error_code error;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(folder, error);
    }

    // Matches a part of the name, in the test's folder alone and not below it. The iterator's
    // order is unspecified, so callers compare a count, emptiness or a single name.
    std::vector<std::string> Files(const std::string& containing) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().find(containing) != std::string::npos)
                found.push_back(entry.path().filename().string());
        }
        return found;
    }
    // Goes around the store to get the exact bytes. A file that cannot be opened gives an empty
    // string, the same as an empty file.
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path folder;
    std::string path;
};

} // namespace

TEST_F(SettingsStoreTest, AbsentKeysReadZeroAndDeleteAllEmptiesTheStore) {
    SettingsStore store(path);
    EXPECT_EQ(store.GetInt("NumLevel"), 0);
    EXPECT_FALSE(store.HasKey("NumLevel"));
    store.SetInt("NumLevel", 3);
    store.SetInt("Money", -7);
    EXPECT_EQ(store.GetInt("NumLevel"), 3);
    store.DeleteKey("Money");
    EXPECT_FALSE(store.HasKey("Money"));
    store.DeleteAll();
    EXPECT_TRUE(store.Values().empty());
    EXPECT_TRUE(SettingsStore(path).Values().empty()); // the deletion reached the file
}

TEST_F(SettingsStoreTest, ValuesSurviveIntoAnotherProcess) {
    // The child leaves by _exit, so it runs neither the fixture's TearDown, which would delete the
    // folder under the parent, nor the rest of the test program.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SettingsStore store(path);
        store.SetInt("NumLevel", 12);
        store.SetInt("NumScene", 2);
        store.SetInt("Big", 2147483647);
        ::_exit(0); // no clean-up: the writes must already be on disk
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));

    SettingsStore reopened(path);
    EXPECT_EQ(reopened.GetInt("NumLevel"), 12);
    EXPECT_EQ(reopened.GetInt("NumScene"), 2);
    EXPECT_EQ(reopened.GetInt("Big"), 2147483647);
    EXPECT_TRUE(Files(".tmp").empty());
}

TEST_F(SettingsStoreTest, OwnFilesThatNoLongerReadAreMovedAsideAndTheStoreStartsEmpty) {
    // All four carry the "#" marker, which is what makes them the store's own: one is cut short,
    // one holds a string, one a nested object and one has a brace too many. Similar texts without
    // the marker are left alone in APathThatIsNotASettingsFileIsNeverReplaced.
    const char* corruptions[] = {"{\"#\": \"settings store\", \"NumLevel\": 3",
                                 "{\"#\":\"settings store\",\"NumLevel\":\"three\"}",
                                 "{\n  \"#\": \"settings store\",\n  \"a\": {\"b\": 1}}",
                                 "{\"#\": \"settings store\", \"NumLevel\": 1}}"};
    for (const char* text : corruptions) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        Log::ClearEntries();
        // The unnamed stream closes at the end of the statement, so the text is on file before the
        // store opens it. The other tests rely on this too.
        std::ofstream(path) << text;

        SettingsStore store(path);
        EXPECT_TRUE(store.Values().empty()) << text;
        EXPECT_EQ(Log::Count(LogLevel::Warning), 1u) << text;
        EXPECT_FALSE(fs::exists(path)) << text;
        EXPECT_EQ(Files("settings.json.corrupt-").size(), 1u)
            << "the corrupt file is kept for inspection: " << text;

        // Moving the broken file aside frees the path, so the same store can save there again.
        store.SetInt("NumLevel", 1);
        EXPECT_EQ(SettingsStore(path).GetInt("NumLevel"), 1) << text;
    }
    // An empty file holds nothing to keep: the store starts empty and replaces it.
    for (const char* text : {"", "  \n"}) {
        std::ofstream(path, std::ios::trunc) << text;
        Log::ClearEntries();
        SettingsStore store(path);
        EXPECT_TRUE(store.IsPersistent()) << "[" << text << "]";
        EXPECT_EQ(Log::Count(LogLevel::Warning) + Log::Count(LogLevel::Error), 0u);
        store.SetInt("NumLevel", 2);
        EXPECT_EQ(SettingsStore(path).GetInt("NumLevel"), 2);
    }
    // What a save writes carries the marker, and reads back as the values alone.
    EXPECT_EQ(Read(path).rfind("{\n  \"#\": \"settings store\"", 0), 0u) << Read(path);
    // The marker is not a setting, so it must not show up among the values.
    EXPECT_EQ(SettingsStore(path).Values(), (std::map<std::string, int32_t>{{"NumLevel", 2}}));
}

TEST_F(SettingsStoreTest, StoredNumbersOutsideThe32BitRangeReadAsAbsent) {
    // 18446744071562067968 is 2^64 - 2^31: read as a signed 64-bit number it would be INT32_MIN.
    std::ofstream(path) << R"({"NumScene": 18446744071562067968, "NumLevel": -2147483649, "Big": 1e30,
                              "Half": 2.5, "Money": -7, "Top": 2147483647, "Bottom": -2147483648})";
    SettingsStore store(path);
    // The two limits themselves are kept, while -2147483649, one below the lower limit, is
    // dropped. Of seven entries four are refused, NumScene, NumLevel, Big and Half, which gives
    // the four warnings below. The file has no marker, yet its flat numbers are enough for it to
    // be read.
    EXPECT_EQ(store.Values(),
              (std::map<std::string, int32_t>{{"Bottom", INT32_MIN}, {"Money", -7}, {"Top", INT32_MAX}}));
    EXPECT_EQ(Log::Count(LogLevel::Warning), 4u);
    EXPECT_TRUE(Log::Contains("\"NumScene\" reads as absent"));
    EXPECT_TRUE(fs::exists(path)) << "one bad value does not cost the file";
}

TEST_F(SettingsStoreTest, APathThatIsNotASettingsFileIsNeverReplaced) {
    struct Case {
        const char* what;
        std::function<std::string()> make; // returns the path to give the store
        std::function<bool()> untouched;
    };
    // The lambdas below capture these by reference, so they must be declared before the cases and
    // live as long.
    std::string text = (folder / "notes.txt").string(), array = (folder / "list.json").string();
    std::string dir = (folder / "dir").string(), fifo = (folder / "fifo").string();
    const Case cases[] = {
        {"a folder",
         [&] {
             fs::create_directories(dir + "/inside");
             return dir;
         },
         [&] { return fs::is_directory(dir + "/inside"); }},
        {"a device", [] { return std::string("/dev/null"); },
         [] { return fs::is_character_file("/dev/null"); }},
        {"a pipe",
         [&] {
             ::mkfifo(fifo.c_str(), 0600);
             return fifo;
         },
         [&] { return fs::is_fifo(fifo); }},
        {"a text file",
         [&] {
             std::ofstream(text) << "my notes\n";
             return text;
         },
         [&] { return Read(text) == "my notes\n"; }},
        {"a JSON list",
         [&] {
             std::ofstream(array) << "[1, 2]";
             return array;
         },
         [&] { return Read(array) == "[1, 2]"; }},
    };
    // Files that look like JSON objects but are not of the shape this store writes.
    const char* foreign[] = {
        R"({"name": "app", "scripts": {"build": "make"}})", // a nested package file
        "{\n  // an editor's settings\n  \"tabSize\": 4\n}",
        "{ color: red; }",
        R"({"NumLevel": 3)",
        R"({"NumLevel": "three"})",
        R"({"NumLevel": 1}})",
    };
    // Each round rewrites the same file, so the content check at the end compares against this
    // round's text only.
    for (const char* content : foreign) {
        std::string file = (folder / "other.json").string();
        std::ofstream(file, std::ios::trunc) << content;
        Log::ClearEntries();
        SettingsStore store(file);
        EXPECT_FALSE(store.IsPersistent()) << content;
        EXPECT_TRUE(Log::Contains(file + " ")) << "the message names the path: " << content;
        EXPECT_TRUE(Log::Contains("is not this game's settings file and is left alone")) << content;
        store.SetInt("NumLevel", 2);
        EXPECT_EQ(Read(file), content);
    }
    for (const Case& c : cases) {
        Log::ClearEntries();
        std::string given = c.make();
        // An ordinary blocking open of the pipe would wait here for a writer, so getting past this
        // line is part of the check.
        SettingsStore store(given);
        EXPECT_FALSE(store.IsPersistent()) << c.what;
        EXPECT_EQ(Log::Count(LogLevel::Error), 1u) << c.what;
        EXPECT_TRUE(Log::Contains("the settings are kept in memory only")) << c.what;
        store.SetInt("NumLevel", 2);
        EXPECT_EQ(store.GetInt("NumLevel"), 2) << "the game goes on in memory: " << c.what;
        EXPECT_TRUE(c.untouched()) << c.what;
    }
    // Checked once after both loops. None of the names the test creates contains these parts, so a
    // match could only come from a store.
    EXPECT_TRUE(Files("corrupt").empty());
    EXPECT_TRUE(Files(".tmp").empty());
    EXPECT_TRUE(Files(".lock").empty()) << "nothing is made beside a file that is not the store's";
}

TEST_F(SettingsStoreTest, LinksReadOnlyFilesAndPlantedTemporaryNamesAreRespected) {
    // A symbolic link keeps pointing at the file it names, which gets the new values.
    std::string real = (folder / "real.json").string();
    std::ofstream(real) << R"({"NumLevel": 1})";
    fs::create_symlink(real, path);
    SettingsStore linked(path);
    // Renaming a new file onto the link's own path would put a plain file in the link's place, so
    // the save has to go to the file the link names.
    linked.SetInt("NumLevel", 2);
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(SettingsStore(real).GetInt("NumLevel"), 2);

    // A link planted where a fixed temporary name would be is never followed.
    std::string victim = (folder / "victim.txt").string();
    std::ofstream(victim) << "keep me";
    // The trap lies beside the real file, not beside the link, since that is where the replaced
    // file lives.
    fs::create_symlink(victim, real + ".tmp");
    linked.SetInt("NumLevel", 3);
    EXPECT_EQ(Read(victim), "keep me");
    EXPECT_EQ(SettingsStore(path).GetInt("NumLevel"), 3);

    // A read-only file is read but left as it is.
    std::string locked = (folder / "locked.json").string();
    std::ofstream(locked) << R"({"NumLevel": 4})";
    // Without an option argument the given permissions replace the old ones, which takes the
    // owner's write permission away.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
    Log::ClearEntries();
    SettingsStore readOnly(locked);
    EXPECT_EQ(readOnly.GetInt("NumLevel"), 4);
    EXPECT_FALSE(readOnly.IsPersistent());
    EXPECT_TRUE(Log::Contains("is read-only; changes are kept in memory only"));
    readOnly.SetInt("NumLevel", 5);
    EXPECT_EQ(Read(locked), R"({"NumLevel": 4})");
    // The hyphen matters: the link planted above ends in ".tmp" and is still there, but does not
    // match ".tmp-".
    EXPECT_EQ(Files(".tmp-").size(), 0u) << "no temporary file is left behind";
}

TEST_F(SettingsStoreTest, ABatchReachesTheFileAsOneSave) {
    SettingsStore store(path);
    {
        SettingsStore::Batch batch(store);
        store.SetInt("NumLevel", 4);
        {
            SettingsStore::Batch inner(store);
            store.SetInt("NumScene", 4);
        }
        // The inner batch has ended by now and the outer one has not, so these two checks show
        // that nested batches share one save.
        EXPECT_EQ(store.GetInt("NumScene"), 4) << "the game sees a change at once";
        EXPECT_FALSE(fs::exists(path)) << "nothing is written before the outermost batch ends";
    }
    SettingsStore reopened(path);
    EXPECT_EQ(reopened.GetInt("NumLevel"), 4);
    EXPECT_EQ(reopened.GetInt("NumScene"), 4);
}

TEST_F(SettingsStoreTest, TwoWritersOnOneFileNeverLeaveItUnreadable) {
    // Creates the file before the readers start. Without it an early Read would return an empty
    // string, which is not valid JSON and would count as bad.
    SettingsStore(path).SetInt("Start", 1);
    std::vector<pid_t> writers;
    for (int w = 0; w < 2; ++w) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Log::SetEcho(false);
            SettingsStore store(path);
            for (int i = 0; i < 40; ++i)
                store.SetInt("W" + std::to_string(w), i);
            ::_exit(0);
        }
        writers.push_back(child);
    }
    int reads = 0, bad = 0;
    // waitpid with WNOHANG gives 0 while a child runs, its id once when it has ended, and -1 after
    // that, so a finished writer no longer keeps the loop going. The file is read after the check,
    // so the last read sees what both writers left.
    for (bool running = true; running;) {
        running = false;
        for (pid_t child : writers)
            running = running || ::waitpid(child, nullptr, WNOHANG) == 0;
        // Takes no lock, so a save that wrote into the file in place could be caught half done
        // here.
        std::string text = Read(path);
        ++reads;
        if (!nlohmann::json::accept(text)) ++bad;
    }
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    EXPECT_TRUE(Files(".tmp-").empty());
}

TEST_F(SettingsStoreTest, WithoutAHomeTheSettingsGoToAPrivateFolderOfThisUser) {
    // The process id keeps the folder's name clear of one that a real game would use.
    std::string app = "velmora-test-" + std::to_string(::getpid());
    std::string saved[2];
    const char* names[2] = {"HOME", "XDG_DATA_HOME"};
    for (int i = 0; i < 2; ++i) {
        // Copied into a string first, because the pointer from getenv need not stay valid once the
        // variable is unset.
        if (const char* value = std::getenv(names[i])) saved[i] = value;
        ::unsetenv(names[i]);
    }
    fs::path expected = fs::temp_directory_path() / (app + "-" + std::to_string(::getuid()));
    std::string chosen = SettingsStore::DefaultPath(app);
    EXPECT_EQ(chosen, (expected / "settings.json").string());
    // The mask drops the special bits, and what remains must be exactly 0700: everything for the
    // owner, nothing for the others.
    EXPECT_EQ(fs::status(expected).permissions() & fs::perms::all, fs::perms::owner_all);

    // A folder others can write to is refused: the store then lives in memory.
    fs::permissions(expected, fs::perms::all);
    EXPECT_EQ(SettingsStore::DefaultPath(app), "");
    EXPECT_TRUE(Log::Contains("is not a private folder of this user"));
    // This folder lies outside the fixture's own, so TearDown would not remove it.
    fs::remove_all(expected);
    for (int i = 0; i < 2; ++i) {
        if (!saved[i].empty()) ::setenv(names[i], saved[i].c_str(), 1);
    }
}

TEST_F(SettingsStoreTest, TwoCopiesOnOneFileKeepEachOthersChanges) {
    SettingsStore(path).SetInt("NumLevel", 5);
    // Both are opened before either writes, so each starts from 5 and knows nothing of the other's
    // later changes.
    SettingsStore a(path), b(path);
    a.SetInt("NumLevel", 6); // a won a level
    b.SetInt("Sound", 0);    // b, still at 5, turned the sound off
    EXPECT_EQ(SettingsStore(path).GetInt("NumLevel"), 6) << "b's save does not undo a's win";
    EXPECT_EQ(b.GetInt("NumLevel"), 6) << "b sees a's progress after its save";

    // The same key: a raise never lowers a larger stored value...
    a.SetInt("NumLevel", 9);
    // b last saw 6, so for b this is a raise from 6 to 7. The file already holds 9, the larger
    // value stays, and b takes it over.
    b.SetInt("NumLevel", 7);
    EXPECT_EQ(SettingsStore(path).GetInt("NumLevel"), 9);
    EXPECT_EQ(b.GetInt("NumLevel"), 9);
    // ...anything else: the later save wins, and a deletion deletes.
    a.SetInt("Money", 100);
    b.Refresh();
    EXPECT_EQ(b.GetInt("Money"), 100) << "Refresh takes what the other copy stored";
    // After the refresh b holds 100, so 40 is a lowering and not a raise, and the later save wins.
    b.SetInt("Money", 40);
    a.SetInt("Sound", 1);
    EXPECT_EQ(SettingsStore(path).GetInt("Money"), 40);
    // a did not refresh: saving Sound brought in b's 40.
    EXPECT_EQ(a.GetInt("Money"), 40);
    b.DeleteKey("Sound");
    EXPECT_FALSE(SettingsStore(path).HasKey("Sound"));
    a.DeleteAll();
    EXPECT_TRUE(SettingsStore(path).Values().empty());
}

TEST_F(SettingsStoreTest, TwoGamesOnOneFileNeverSetProgressBack) {
    constexpr int Wins = 150;
    std::vector<pid_t> games;
    for (int g = 0; g < 2; ++g) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Log::SetEcho(false);
            SettingsStore store(path);
            int32_t seen = 0;
            for (int i = 1; i <= Wins; ++i) {
                {
                    // Both keys of a win go out in one save, and the checks after the block see
                    // the values as merged with the other game's.
                    SettingsStore::Batch batch(store);
                    store.SetInt("NumLevel", store.GetInt("NumLevel") + 1);
                    store.SetInt("Won" + std::to_string(g), i);
                }
                // An assertion that fails in a child would not reach the parent's results, so the
                // exit status carries the verdict.
                if (store.GetInt("NumLevel") <= seen) ::_exit(2); // the level went backwards
                seen = store.GetInt("NumLevel");
                ::usleep(500); // a game plays between its saves
            }
            ::_exit(0);
        }
        games.push_back(child);
    }
    for (pid_t child : games) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a game saw its level go backwards";
    }
    SettingsStore after(path);
    EXPECT_EQ(after.GetInt("Won0"), Wins) << "each game's own key survives the other's saves";
    EXPECT_EQ(after.GetInt("Won1"), Wins);
    // Two games that both see 10 may both store 11, and the two wins then raise the level by one.
    // The total can therefore fall short of 300, but each game's 150 rising steps guarantee at
    // least 150.
    EXPECT_GE(after.GetInt("NumLevel"), Wins);
    EXPECT_TRUE(Files(".tmp-").empty());
}

TEST_F(SettingsStoreTest, KilledSavesLeaveNoTemporaryFilesBehindTheNextStart) {
    // A file mkstemp could have made and another that only looks alike (kept).
    std::ofstream(path + ".tmp-Ab12Cd") << "{";
    // mkstemp fills in exactly six characters: "Ab12Cd" fits, "notours" has seven and so cannot be
    // one of its names.
    std::ofstream(path + ".tmp-notours") << "keep";
    // The child saves without end until it is killed, after 2.0 ms in the first round and up to
    // 8.3 ms in the last, so the kills fall at different points of its work.
    for (int kill = 0; kill < 10; ++kill) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Log::SetEcho(false);
            SettingsStore store(path);
            for (int i = 0;; ++i)
                store.SetInt("NumLevel", store.GetInt("NumLevel") + 1);
        }
        ::usleep(static_cast<useconds_t>(2000 + kill * 700));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    Log::ClearEntries();
    // This opening does the clearing up that the check at the end looks for. The log was emptied
    // just before, so the count covers this start alone.
    SettingsStore store(path);
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(Log::Count(LogLevel::Warning) + Log::Count(LogLevel::Error), 0u)
        << "a kill never leaves a torn file";
    EXPECT_EQ(Files(".tmp-"), std::vector<std::string>{"settings.json.tmp-notours"});
}

TEST_F(SettingsStoreTest, AHeldOrForeignLockIsReportedAndTheGamePlaysInMemory) {
    std::ofstream(path) << R"({"NumLevel": 4})";
    // A flock belongs to the opened file, not to the process, so a lock held through this
    // descriptor shuts out a store in the same process as another game's would.
    int held = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    auto started = std::chrono::steady_clock::now();
    SettingsStore store(path);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "a short wait";
    EXPECT_EQ(store.GetInt("NumLevel"), 4) << "the values are read all the same";
    EXPECT_TRUE(Log::Contains("is held by another process"));
    // Drops the message from the opening, so the count below covers only the two changes made
    // while the lock is held.
    Log::ClearEntries();
    store.SetInt("NumLevel", 5);
    store.SetInt("Money", 9);
    EXPECT_EQ(store.GetInt("NumLevel"), 5) << "the game plays on in memory";
    EXPECT_EQ(Read(path), R"({"NumLevel": 4})") << "nothing is written past a held lock";
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u) << "said once, not at every change";
    ::close(held);
    store.SetInt("Sound", 1); // the lock is free again: every pending change goes
    // Closing the only descriptor released the lock, and the save of Sound carried Money and
    // NumLevel along with it.
    SettingsStore after(path);
    EXPECT_EQ(after.Values(), (std::map<std::string, int32_t>{{"Money", 9}, {"NumLevel", 5}, {"Sound", 1}}));

    // A pipe where the lock goes: refused at once, never waited on, never written.
    fs::remove(path + ".lock");
    // The old lock file had to be removed first, as mkfifo fails on a name that exists.
    ASSERT_EQ(::mkfifo((path + ".lock").c_str(), 0600), 0);
    Log::ClearEntries();
    SettingsStore piped(path);
    EXPECT_FALSE(piped.IsPersistent());
    EXPECT_TRUE(Log::Contains("is not a regular file"));
    piped.SetInt("NumLevel", 7);
    // This store meets the same pipe but still reads the file, where 5 shows that piped's 7 stayed
    // in memory.
    EXPECT_EQ(SettingsStore(path).GetInt("NumLevel"), 5);
    EXPECT_TRUE(fs::is_fifo(path + ".lock"));
}
