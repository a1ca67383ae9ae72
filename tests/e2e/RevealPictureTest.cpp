// The result panel's reveal: the velmora executable wins the first chair level from a script,
// the panel shows the chair drawn through the reveal camera, and "Save picture" writes it as a
// PNG beside the settings file, saying where. Skipped without the executable next to the test.
#include "engine/render/PixelBuffer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(RevealPicture, SavePictureWritesTheChairBesideTheSettingsAndSaysWhere) {
    std::error_code error;
    fs::path velmora = fs::read_symlink("/proc/self/exe", error).parent_path() / "velmora";
    if (error || ::access(velmora.c_str(), X_OK) != 0) GTEST_SKIP() << "no velmora executable next to the test";
    const char* sourceDir = std::getenv("VELMORA_SOURCE_DIR");
    std::string source = sourceDir ? sourceDir : VELMORA_SOURCE_DIR;
    fs::path dir = fs::temp_directory_path() / ("velmora-reveal-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The shipped win of the first chair level, then the save.
    std::string script = ReadAll(source + "/tests/e2e/scripts/chair_level1_win.script");
    // Headless, frames are drawn for pictures only: the capture is made by the next one drawn.
    std::string panel = (dir / "panel.png").string();
    script += "\nseconds 3\nscreenshot " + panel + "\ntap Reward/Result/SaveButton\nscreenshot " + panel +
              "\nframes 2\ninspect Reward/Result/Saved\n";
    { std::ofstream(dir / "reveal.script") << script; }
    std::string command = velmora.string() + " --content " + source + "/content --scene ChairLevel1 --seed 2" +
                          " --settings " + (dir / "settings.json").string() + " --script " +
                          (dir / "reveal.script").string() + " --trace " + (dir / "trace.jsonl").string() +
                          " > " + (dir / "out.txt").string() + " 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(dir / "out.txt");
    fs::path picture = dir / "velmora-chair-level0.png";
    ASSERT_TRUE(fs::exists(picture)) << ReadAll(dir / "out.txt");
    Engine::PixelBuffer pixels = Engine::PixelBuffer::LoadPng(picture.string());
    EXPECT_EQ(pixels.Width(), 384);
    EXPECT_EQ(pixels.Height(), 384);
    // Not one flat colour: the room and the chair are in it.
    bool varied = false;
    for (int x = 1; x < pixels.Width() && !varied; ++x)
        varied = pixels.At(x, pixels.Height() / 2) != pixels.At(0, pixels.Height() / 2);
    EXPECT_TRUE(varied);
    std::string trace = ReadAll(dir / "trace.jsonl");
    EXPECT_NE(trace.find("Saved: " + picture.string()), std::string::npos);
    EXPECT_NE(trace.find("\"kind\":\"reward\""), std::string::npos);
    fs::remove_all(dir, error);
}
