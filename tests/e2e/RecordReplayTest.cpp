// The velmora executable records a level the bot plays and replays the recording: the same trace
// line for line and the same last picture, the player's settings file untouched, and a damaged
// recording refused with its line named. Skipped without the executable next to the test.
#include "engine/render/PixelBuffer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

class RecordReplay : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code error;
        _velmora = fs::read_symlink("/proc/self/exe", error).parent_path() / "velmora";
        if (error || ::access(_velmora.c_str(), X_OK) != 0)
            GTEST_SKIP() << "no velmora executable next to the test (" << _velmora << ")";
        _dir = fs::temp_directory_path() / ("velmora-record-" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        const char* source = std::getenv("VELMORA_SOURCE_DIR");
        _content = std::string(source ? source : VELMORA_SOURCE_DIR) + "/content";
    }
    void TearDown() override {
        std::error_code ignored;
        if (!_dir.empty()) fs::remove_all(_dir, ignored);
    }

    /// Runs velmora with these arguments; its exit status, its output in `output`.
    int Velmora(const std::string& args, std::string* output = nullptr) {
        fs::path log = _dir / ("run" + std::to_string(++_runs) + ".txt");
        std::string command =
            _velmora.string() + " --content " + _content + " " + args + " > " + log.string() + " 2>&1";
        int status = std::system(command.c_str());
        if (output) *output = ReadAll(log);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Path(const std::string& name) const { return (_dir / name).string(); }

    fs::path _velmora, _dir;
    std::string _content;
    int _runs = 0;
};

TEST_F(RecordReplay, ALevelTheBotPlayedReplaysToTheSameTraceAndPicture) {
    std::string output;
    ASSERT_EQ(Velmora("--autoplay 1 --seed 5 --dt 0.0333333 --settings " + Path("settings.json") +
                          " --record " + Path("bot.jsonl") + " --trace " + Path("played.jsonl") +
                          " --last-frame " + Path("played.png"),
                      &output),
              0)
        << output;
    std::string settingsBefore = ReadAll(Path("settings.json"));
    ASSERT_FALSE(settingsBefore.empty());

    // Another settings file named, which a replay neither reads nor writes.
    ASSERT_EQ(Velmora("--replay " + Path("bot.jsonl") + " --settings " + Path("other.json") + " --trace " +
                          Path("replayed.jsonl") + " --last-frame " + Path("replayed.png"),
                      &output),
              0)
        << output;
    EXPECT_FALSE(fs::exists(Path("other.json")));
    EXPECT_EQ(ReadAll(Path("settings.json")), settingsBefore);

    std::vector<std::string> played = Lines(ReadAll(Path("played.jsonl")));
    std::vector<std::string> replayed = Lines(ReadAll(Path("replayed.jsonl")));
    ASSERT_GT(played.size(), 10u);
    // The ignored --settings is said in the replay's trace too, before the game's own lines.
    ASSERT_FALSE(replayed.empty());
    EXPECT_NE(replayed.front().find("--settings, --scene, --script, --autoplay and --record are ignored"),
              std::string::npos)
        << replayed.front();
    replayed.erase(replayed.begin());
    EXPECT_EQ(replayed, played);
    Engine::PixelBuffer a = Engine::PixelBuffer::LoadPng(Path("played.png"));
    Engine::PixelBuffer b = Engine::PixelBuffer::LoadPng(Path("replayed.png"));
    ASSERT_FALSE(a.IsEmpty());
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    EXPECT_EQ(std::vector<uint8_t>(a.Data(), a.Data() + a.ByteSize()),
              std::vector<uint8_t>(b.Data(), b.Data() + b.ByteSize()));

    // A few minutes of play at 30 frames a second, sprayed stroke by stroke, row by row over the
    // chair from three sides per pass: under 120 bytes a frame.
    std::string recording = ReadAll(Path("bot.jsonl"));
    size_t frames = 0;
    for (const std::string& line : Lines(recording)) {
        nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.is_object()) frames += entry.contains("n") ? entry.value("n", 1) : (entry.contains("dt") ? 1 : 0);
    }
    EXPECT_LT(recording.size(), 120u * std::max<size_t>(frames, 1));
    RecordProperty("recording bytes", std::to_string(recording.size()));

    // Cut inside a line (a kill while writing, a full disk): the frames before it play, and the
    // trace says so.
    std::string cut = recording.substr(0, recording.find('\n', recording.size() / 2) - 3);
    std::ofstream(Path("cut.jsonl"), std::ios::binary) << cut;
    size_t cutLine = Lines(cut).size();
    EXPECT_EQ(Velmora("--replay " + Path("cut.jsonl") + " --trace " + Path("cut-trace.jsonl"), &output), 0)
        << output;
    std::string said = "cut.jsonl:" + std::to_string(cutLine) + ": the last line is cut short";
    EXPECT_NE(output.find(said), std::string::npos) << output;
    EXPECT_NE(ReadAll(Path("cut-trace.jsonl")).find(said), std::string::npos);
    std::vector<std::string> partial = Lines(ReadAll(Path("cut-trace.jsonl")));
    EXPECT_GT(partial.size(), 10u);
}

} // namespace
