#include "engine/services/SettingsStore.h"
#include "engine/services/Log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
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
        path = (folder / "settings.json").string();
    }
    void TearDown() override { fs::remove_all(folder); }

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
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(SettingsStoreTest, CorruptFilesAreMovedAsideAndTheStoreStartsEmpty) {
    const char* corruptions[] = {"{\"NumLevel\": 3", "[1, 2, 3]", "{\"NumLevel\": \"three\"}",
                                 "{\"NumLevel\": 99999999999}", "\x01\x02garbage"};
    for (const char* text : corruptions) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        Log::ClearEntries();
        std::ofstream(path) << text;

        SettingsStore store(path);
        EXPECT_TRUE(store.Values().empty()) << text;
        EXPECT_EQ(Log::Count(LogLevel::Warning), 1u) << text;
        EXPECT_FALSE(fs::exists(path)) << text;
        size_t aside = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().rfind("settings.json.corrupt-", 0) == 0) ++aside;
        }
        EXPECT_EQ(aside, 1u) << "the corrupt file is kept for inspection: " << text;

        store.SetInt("NumLevel", 1);
        EXPECT_EQ(SettingsStore(path).GetInt("NumLevel"), 1) << text;
    }
}
