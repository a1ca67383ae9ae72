// Every input the fuzz harnesses once broke on (tests/fuzz/regressions/<harness>/) goes through
// its harness again: each must now be read, refused or run without a crash or a sanitizer report.
#include "../fuzz/FuzzTargets.h"
#include "engine/data/Assets.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace fs = std::filesystem;

TEST(FuzzRegressions, EveryKeptInputPassesItsHarness) {
    fs::path root = fs::path(VELMORA_SOURCE_DIR) / "tests" / "fuzz" / "regressions";
    size_t replayed = 0;
    std::string previousRoot = Engine::Assets::ContentRoot();
    for (const auto& folder : fs::directory_iterator(root)) {
        FuzzTargets::Target target = FuzzTargets::Find(folder.path().filename().string());
        ASSERT_NE(target, nullptr) << "no harness for " << folder.path();
        for (const auto& file : fs::directory_iterator(folder.path())) {
            std::ifstream in(file.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            SCOPED_TRACE(file.path().string());
            target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0u);
    Engine::Assets::SetContentRoot(previousRoot); // the harnesses read from a folder of their own
}
