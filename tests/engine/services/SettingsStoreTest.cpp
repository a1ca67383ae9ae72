/*
 * Checks a store of named 32-bit integers that is backed by a JSON file. Most tests change values
 * through one SettingsStore and then open a second one on the same path, which sees just what
 * reached the disk. Others prepare a damaged, foreign, linked or read-only file first and check
 * that the store keeps working in memory without harming it. Two tests fork, to prove that values
 * outlive a process and that concurrent writers leave readable JSON.
 */
#include "engine/services/SettingsStore.h"
#include "engine/services/Log.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Engine;
namespace fs = std::filesystem;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearEntries();
        folder =
            fs::temp_directory_path() / ("velmora-settings-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The file itself is not created here, so a test that writes nothing first opens its store
        // on a missing path.
        path = (folder / "settings.json").string();
    }
    void TearDown() override {
        std::error_code error;
        // The rights are added to those the folder has, so that its entries can be deleted. The
        // error codes keep clean-up from throwing after a failed test.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(folder, error);
    }

    // Matches any part of the file name, and just in the folder itself, not below it. The tests
    // use it mainly to show that no temporary or set-aside file remains.
    std::vector<std::string> Files(const std::string& containing) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().find(containing) != std::string::npos)
                found.push_back(entry.path().filename().string());
        }
        return found;
    }
    // A missing file reads as an empty string, which is not valid JSON, so the concurrent test
    // counts it as a bad read.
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
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child has to leave inside this block; otherwise it would return into the test framework
    // and run the remaining tests a second time.
    if (child == 0) {
        SettingsStore store(path);
        store.SetInt("NumLevel", 12);
        store.SetInt("NumScene", 2);
        store.SetInt("Big", 2147483647);
        ::_exit(0); // no clean-up: the writes must already be on disk
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // False if a signal ended the child, in which case the values below would say nothing about
    // the store.
    ASSERT_TRUE(WIFEXITED(status));

    SettingsStore reopened(path);
    EXPECT_EQ(reopened.GetInt("NumLevel"), 12);
    EXPECT_EQ(reopened.GetInt("NumScene"), 2);
    EXPECT_EQ(reopened.GetInt("Big"), 2147483647);
    EXPECT_TRUE(Files(".tmp").empty());
}

TEST_F(SettingsStoreTest, CorruptSettingsFilesAreMovedAsideAndTheStoreStartsEmpty) {
    // Some of these are broken JSON, such as the missing or doubled brace. Others parse well but
    // hold a text or an object where a number belongs, and they cost the whole file too.
    const char* corruptions[] = {"{\"NumLevel\": 3",    "{\"NumLevel\": \"three\"}", "", "  \n",
                                 "{\"a\": {\"b\": 1}}", "{\"NumLevel\": 1}}"};
    for (const char* text : corruptions) {
        // Each round needs an empty folder, because the check below expects exactly one set-aside
        // file.
        fs::remove_all(folder);
        fs::create_directories(folder);
        Log::ClearEntries();
        std::ofstream(path) << text;

        SettingsStore store(path);
        EXPECT_TRUE(store.Values().empty()) << text;
        EXPECT_EQ(Log::Count(LogLevel::Warning), 1u) << text;
        EXPECT_FALSE(fs::exists(path)) << text;
        EXPECT_EQ(Files("settings.json.corrupt-").size(), 1u)
            << "the corrupt file is kept for inspection: " << text;

        // Moving the bad file away must leave the path usable, so a new value is saved there and
        // read by a second store.
        store.SetInt("NumLevel", 1);
        EXPECT_EQ(SettingsStore(path).GetInt("NumLevel"), 1) << text;
    }
}

TEST_F(SettingsStoreTest, StoredNumbersOutsideThe32BitRangeReadAsAbsent) {
    // 18446744071562067968 is 2^64 - 2^31: read as a signed 64-bit number it would be INT32_MIN.
    std::ofstream(path) << R"({"NumScene": 18446744071562067968, "NumLevel": -2147483649, "Big": 1e30,
                              "Half": 2.5, "Money": -7, "Top": 2147483647, "Bottom": -2147483648})";
    SettingsStore store(path);
    // The limits themselves are kept, while -2147483649, one below the lowest, is dropped. With
    // NumScene, Big and Half that makes four absent keys and four warnings, one for each.
    EXPECT_EQ(store.Values(),
              (std::map<std::string, int32_t>{{"Bottom", INT32_MIN}, {"Money", -7}, {"Top", INT32_MAX}}));
    EXPECT_EQ(Log::Count(LogLevel::Warning), 4u);
    EXPECT_TRUE(Log::Contains("\"NumScene\" reads as absent"));
    EXPECT_TRUE(fs::exists(path)) << "one bad value does not cost the file";
}

TEST_F(SettingsStoreTest, APathThatIsNotASettingsFileIsNeverReplaced) {
    struct Case {
        const char* what;
        // Called in the loop just before the store is opened, so a row's file doesn't exist while
        // earlier rows run.
        std::function<std::string()> make; // returns the path to give the store
        // Checked after a SetInt, since a save that replaces the path with a new file would do its
        // damage there.
        std::function<bool()> untouched;
    };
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
             // This is valid JSON but no object, so it counts as someone else's file and is left
             // in place, unlike the damaged settings files, which are moved aside.
             std::ofstream(array) << "[1, 2]";
             return array;
         },
         [&] { return Read(array) == "[1, 2]"; }},
    };
    for (const Case& c : cases) {
        Log::ClearEntries();
        std::string given = c.make();
        // The constructor has to find out what the path is before opening it: opening a pipe that
        // has no writer would block here.
        SettingsStore store(given);
        EXPECT_FALSE(store.IsPersistent()) << c.what;
        EXPECT_EQ(Log::Count(LogLevel::Error), 1u) << c.what;
        EXPECT_TRUE(Log::Contains("the settings are kept in memory only")) << c.what;
        store.SetInt("NumLevel", 2);
        EXPECT_EQ(store.GetInt("NumLevel"), 2) << "the game goes on in memory: " << c.what;
        EXPECT_TRUE(c.untouched()) << c.what;
    }
    // Refused paths must not be treated as corrupt settings either, so nothing was renamed or left
    // half written.
    EXPECT_TRUE(Files("corrupt").empty());
    EXPECT_TRUE(Files(".tmp").empty());
}

TEST_F(SettingsStoreTest, LinksReadOnlyFilesAndPlantedTemporaryNamesAreRespected) {
    // A symbolic link keeps pointing at the file it names, which gets the new values.
    std::string real = (folder / "real.json").string();
    std::ofstream(real) << R"({"NumLevel": 1})";
    fs::create_symlink(real, path);
    SettingsStore linked(path);
    linked.SetInt("NumLevel", 2);
    // Replacing the path by a rename would turn the link into a plain file, so the save has to go
    // to the link's target.
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(SettingsStore(real).GetInt("NumLevel"), 2);

    // A link planted where a fixed temporary name would be is never followed.
    std::string victim = (folder / "victim.txt").string();
    std::ofstream(victim) << "keep me";
    // The name is built from the target, real.json, because saves through the link end up beside
    // that file.
    fs::create_symlink(victim, real + ".tmp");
    linked.SetInt("NumLevel", 3);
    EXPECT_EQ(Read(victim), "keep me");
    EXPECT_EQ(SettingsStore(path).GetInt("NumLevel"), 3);

    // A read-only file is read but left as it is.
    std::string locked = (folder / "locked.json").string();
    std::ofstream(locked) << R"({"NumLevel": 4})";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
    Log::ClearEntries();
    SettingsStore readOnly(locked);
    EXPECT_EQ(readOnly.GetInt("NumLevel"), 4);
    EXPECT_FALSE(readOnly.IsPersistent());
    EXPECT_TRUE(Log::Contains("is read-only; changes are kept in memory only"));
    readOnly.SetInt("NumLevel", 5);
    // The 5 set above lives in memory, while the file still holds the 4 it was read with.
    EXPECT_EQ(Read(locked), R"({"NumLevel": 4})");
    EXPECT_EQ(Files(".tmp-").size(), 0u) << "no temporary file is left behind";
}

TEST_F(SettingsStoreTest, ABatchReachesTheFileAsOneSave) {
    SettingsStore store(path);
    {
        // Batches nest. The end of the inner one writes nothing; both values are saved together
        // when the outer one ends.
        SettingsStore::Batch batch(store);
        store.SetInt("NumLevel", 4);
        {
            SettingsStore::Batch inner(store);
            store.SetInt("NumScene", 4);
        }
        EXPECT_EQ(store.GetInt("NumScene"), 4) << "the game sees a change at once";
        EXPECT_FALSE(fs::exists(path)) << "nothing is written before the outermost batch ends";
    }
    SettingsStore reopened(path);
    EXPECT_EQ(reopened.GetInt("NumLevel"), 4);
    EXPECT_EQ(reopened.GetInt("NumScene"), 4);
}

TEST_F(SettingsStoreTest, TwoWritersOnOneFileNeverLeaveItUnreadable) {
    // Gives the file valid content before the writers start, so the reader's first look can't fail
    // just because there is no file yet.
    SettingsStore(path).SetInt("Start", 1);
    std::vector<pid_t> writers;
    for (int w = 0; w < 2; ++w) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Log::SetEcho(false);
            SettingsStore store(path);
            // Each writer has a key of its own, W0 or W1. The final values are not compared; the
            // test is about the file being readable at every moment.
            for (int i = 0; i < 40; ++i)
                store.SetInt("W" + std::to_string(w), i);
            ::_exit(0);
        }
        writers.push_back(child);
    }
    int reads = 0, bad = 0;
    for (bool running = true; running;) {
        running = false;
        // With WNOHANG, waitpid gives 0 while a child runs, its id when it is collected, and -1
        // afterwards. The read below comes after this poll, so the last round reads the file once
        // both writers have ended.
        for (pid_t child : writers)
            running = running || ::waitpid(child, nullptr, WNOHANG) == 0;
        std::string text = Read(path);
        ++reads;
        // accept checks the syntax without throwing, so a half-written file is counted and the
        // loop goes on to collect the children.
        if (!nlohmann::json::accept(text)) ++bad;
    }
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    EXPECT_TRUE(Files(".tmp-").empty());
}

TEST_F(SettingsStoreTest, WithoutAHomeTheSettingsGoToAPrivateFolderOfThisUser) {
    std::string app = "velmora-test-" + std::to_string(::getpid());
    std::string saved[2];
    const char* names[2] = {"HOME", "XDG_DATA_HOME"};
    for (int i = 0; i < 2; ++i) {
        if (const char* value = std::getenv(names[i])) saved[i] = value;
        ::unsetenv(names[i]);
    }
    // The user id in the name keeps the folders of several users apart in the shared temporary
    // directory.
    fs::path expected = fs::temp_directory_path() / (app + "-" + std::to_string(::getuid()));
    std::string chosen = SettingsStore::DefaultPath(app);
    EXPECT_EQ(chosen, (expected / "settings.json").string());
    // DefaultPath has created the folder by now, with all rights for the owner and none for group
    // or others.
    EXPECT_EQ(fs::status(expected).permissions() & fs::perms::all, fs::perms::owner_all);

    // A folder others can write to is refused: the store then lives in memory.
    fs::permissions(expected, fs::perms::all);
    EXPECT_EQ(SettingsStore::DefaultPath(app), "");
    EXPECT_TRUE(Log::Contains("is not a private folder of this user"));
    // This folder lies outside the fixture's own, so TearDown would not remove it.
    fs::remove_all(expected);
    for (int i = 0; i < 2; ++i) {
        // A variable that was not set before the test stays unset.
        if (!saved[i].empty()) ::setenv(names[i], saved[i].c_str(), 1);
    }
}
