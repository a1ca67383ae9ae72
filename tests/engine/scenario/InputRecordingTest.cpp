// Recording a run's input and playing it back: a scripted run on a small scene is recorded to a
// string, replayed in a fresh runtime, and both traces agree line for line; bad files are errors
// naming their line; a replay keeps the player's settings file untouched.
#include "engine/data/SceneCatalog.h"
#include "engine/scenario/InputRecorder.h"
#include "engine/scenario/InputReplay.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"
#include "engine/services/Social.h"
#include "engine/time/Time.h"
#include "engine/ui/InputAxes.h"
#include "support/ContentFolder.h"
#include "support/RuntimeFixture.h"

#include <filesystem>
#include <fstream>

using namespace Engine;
using namespace EngineTests;

namespace RecordingTests {

/// Logs what the game sees each frame: clicks, drags, the axes, the visibility, a random draw.
class Watcher : public Component {
public:
    int clicks = 0;
    void Clicked() { Log::Info("clicked " + std::to_string(++clicks)); }
    static void Describe(TypeBuilder<Watcher>& type) { type.Method("Clicked", &Watcher::Clicked); }

protected:
    void OnUpdate() override {
        float axis = InputAxes::Get("Horizontal");
        if (axis != _axis) Log::Info("axis " + std::to_string(axis));
        _axis = axis;
        if (Social::IsGameShown() != _shown) Log::Info(Social::IsGameShown() ? "shown" : "hidden");
        _shown = Social::IsGameShown();
        if (Time::FrameCount() % 7 == 0) Log::Info("draw " + std::to_string(Random::Range(0, 1000)));
    }

private:
    float _axis = 0.0f;
    bool _shown = true;
};
TypeRegistration<Watcher, Component> watcherRegistration;

const char* Scene = R"({"type": "scene", "objects": [
  {"id": "logic", "name": "Logic", "components": [{"type": "RecordingTests.Watcher"}]},
  {"id": "canvas", "name": "Canvas", "rectTransform": {}, "components": [{"type": "Engine.Canvas"}],
   "children": [
     {"id": "button", "name": "BuyButton", "rectTransform": {"anchoredPosition": [0, 400], "sizeDelta": [300, 120]},
      "components": [{"type": "Engine.Image"},
                     {"type": "Engine.Button", "fields": {"onClick": [{"target": {"ref": "logic"}, "method": "Clicked"}]}}]}
   ]}
]})";

const char* Script = R"(
    frames 3
    tap Canvas/BuyButton
    drag Canvas/BuyButton 40 -20 4
    release
    joystick 0.5 -1
    seconds 0.1
    visible false
    frames 2
    visible true
    scene Shop
    tap 540 1360
    frames 20
)";

class Recording : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearEntries();
        Settings::UseMemory();
        Social::Reset();
        folder.Write("game.json", R"({"bootScene": "Shop", "scenes": ["Shop"]})");
        folder.Write("scenes/Shop.json", Scene);
        ASSERT_TRUE(catalog.Load());
    }
    void TearDown() override { Social::Reset(); }

    /// The game's own trace lines (what a replay must give again) of one run.
    static std::vector<std::string> GameLines(const Trace& trace) {
        std::vector<std::string> lines;
        for (const nlohmann::json& entry : trace.Entries()) {
            if (entry["kind"] != "settings") lines.push_back(entry.dump());
        }
        return lines;
    }

    /// The script played and recorded; returns the recording's text.
    std::string RecordScript(std::vector<std::string>& lines) {
        std::string text;
        Random::Seed(77);
        Runtime runtime;
        catalog.Attach(runtime);
        Trace trace(runtime);
        InputRecorder recorder;
        recorder.AddSink([&text](const std::string& line) { text += line + "\n"; });
        recorder.Begin(RecordingHeader::Capture("Test 1", "script", 77, 540, 960));
        // Input the game gives itself inside a frame is its own doing: a replay does it again.
        runtime.AddFrameHook(FramePhase::FrameStart, [] {
            if (Time::FrameCount() == 30) InputAxes::Set("Vertical", 0.25f);
        });
        runtime.LoadScene("Shop");
        runtime.Step(0.02);
        ScenarioRunner runner(runtime, trace, 0.02);
        EXPECT_TRUE(runner.Load(Script)) << ::testing::PrintToString(runner.Errors());
        EXPECT_TRUE(runner.Run()) << ::testing::PrintToString(runner.Errors());
        recorder.End();
        lines = GameLines(trace);
        return text;
    }

    std::vector<std::string> Replay(const std::string& text) {
        Social::Reset();
        Random::Seed(12345); // whatever the generator held, the header's seed counts
        InputReplay replay;
        EXPECT_TRUE(replay.Load(text)) << ::testing::PrintToString(replay.Errors());
        replay.Start();
        Runtime runtime;
        catalog.Attach(runtime);
        Trace trace(runtime);
        runtime.AddFrameHook(FramePhase::FrameStart, [] {
            if (Time::FrameCount() == 30) InputAxes::Set("Vertical", 0.25f);
        });
        replay.Run(runtime);
        EXPECT_EQ(replay.FramesPlayed(), replay.FrameCount());
        return GameLines(trace);
    }

    ContentFolder folder;
    SceneCatalog catalog;
};

TEST_F(Recording, AReplayOfAScriptedRunTracesTheSameLines) {
    std::vector<std::string> recorded;
    std::string text = RecordScript(recorded);
    std::vector<std::string> replayed = Replay(text);
    EXPECT_EQ(replayed, recorded);
    auto count = [&](const std::string& needle) {
        return std::count_if(recorded.begin(), recorded.end(),
                             [&](const std::string& line) { return line.find(needle) != std::string::npos; });
    };
    EXPECT_EQ(count("clicked"), 3); // the tap, the short drag released on the button, the tap after the load
    EXPECT_EQ(count("hidden"), 1);
    EXPECT_EQ(count("\"scene\""), 2);
    EXPECT_GT(count("draw "), 3);

    // One line for the header, one per frame with input, one per run of quiet frames, the end.
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[0].rfind("{\"recording\":\"input\",\"format\":1,\"game\":\"Test 1\"", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], R"({"f":1,"dt":0.02,"in":[["scene","Shop"]]})");
    EXPECT_EQ(lines[2], R"({"dt":0.02,"n":3})");
    EXPECT_EQ(lines[3], R"({"f":5,"dt":0.02,"in":[["down",0,540,1360]]})");
    EXPECT_NE(text.find(R"(["axis","Horizontal",0.5],["axis","Vertical",-1])"), std::string::npos);
    EXPECT_NE(text.find(R"(["visible",false])"), std::string::npos);
    EXPECT_EQ(text.find("0.25"), std::string::npos) << "input from inside a frame was recorded";
    EXPECT_EQ(lines.back().rfind("{\"end\":true,\"frames\":", 0), 0u);
}

TEST_F(Recording, BadFilesAreErrorsNamingTheLine) {
    std::vector<std::string> unused;
    std::string good = RecordScript(unused);
    std::string header = good.substr(0, good.find('\n') + 1);
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"", ":1: the recording is empty"},
        {"{\"dt\": 0.02}\n", ":1: this is no recording"},
        {header + "{\"dt\": 0.02}\n{\"dt\": 0.02, \"in\": [[\"down\", 0, 1, 2]]\n",
         ":3: the line is not JSON"},
        {header + "{\"n\": 3}\n", ":2: a frame needs \"dt\""},
        {header + "{\"dt\": -1}\n", ":2: a frame needs \"dt\""},
        {header + "{\"dt\": 0.02, \"n\": 0}\n", ":2: \"n\" is a count"},
        {header + "{\"dt\": 0.02, \"n\": 2}\n{\"f\": 2, \"dt\": 0.02}\n",
         ":3: the frame is numbered 2 where frame 3"},
        {header + "{\"dt\": 0.02, \"in\": [[\"jump\", 1]]}\n", ":2: unknown input kind \"jump\""},
        {header + "{\"dt\": 0.02, \"in\": [[\"down\", 0, 1]]}\n", ":2: the \"down\" input is not"},
        {header + "{\"dt\": 0.02, \"in\": [[\"visible\", 1]]}\n", ":2: the \"visible\" input is not"},
        {header + "{\"dt\": 0.02}\n{\"end\": true, \"frames\": 2}\n", ":3: the end line counts 2 frames"},
        {header + "{\"end\": true, \"frames\": 0}\n{\"dt\": 0.02}\n", ":3: a line after the end line"},
        {"{\"recording\": \"input\", \"format\": 2}\n", ":1: the recording's format is 2"},
        {"{\"recording\": \"input\", \"format\": 1, \"game\": \"x\", \"content\": \"\", \"source\": \"\", "
         "\"seed\": -4}\n",
         ":1: the header's \"seed\""},
    };
    for (const Case& c : cases) {
        InputReplay replay;
        EXPECT_FALSE(replay.Load(c.text, "bad.jsonl")) << c.text;
        ASSERT_EQ(replay.Errors().size(), 1u) << c.text;
        EXPECT_NE(replay.Errors()[0].find("bad.jsonl" + c.error), std::string::npos)
            << replay.Errors()[0] << "\n(expected " << c.error << ")";
    }

    // Cut at a line break, the run stopped before its end (a crash): it plays, with a warning.
    std::string cut = good.substr(0, good.rfind("{\"end\""));
    Log::ClearEntries();
    InputReplay replay;
    ASSERT_TRUE(replay.Load(cut, "cut.jsonl")) << ::testing::PrintToString(replay.Errors());
    EXPECT_FALSE(replay.IsComplete());
    EXPECT_GT(replay.FrameCount(), 30);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);

    // Cut inside its last line (a kill while writing, a full disk): the frames before it play.
    Log::ClearEntries();
    InputReplay torn;
    ASSERT_TRUE(torn.Load(header + "{\"dt\": 0.02}\n{\"dt\": 0.02, \"in\": [[\"do", "torn.jsonl"))
        << ::testing::PrintToString(torn.Errors());
    EXPECT_EQ(torn.FrameCount(), 1);
    EXPECT_TRUE(Log::Contains("torn.jsonl:3: the last line is cut short"));
    EXPECT_EQ(torn.Warnings().size(), 2u) << "cut short, and without its end line";
}

TEST_F(Recording, AReplayUsesTheHeadersSettingsAndNeverWritesThePlayersFile) {
    // Outside the content folder, whose hash the header keeps.
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("velmora-replay-settings-" + std::to_string(::getpid()) + ".json");
    std::filesystem::remove(file);
    Settings::Open(file.string());
    Settings::SetInt("NumLevel", 4);
    std::vector<std::string> unused;
    std::string text = RecordScript(unused);
    Settings::SetInt("NumLevel", 9); // the player went on after the recording
    auto before = std::filesystem::last_write_time(file);
    Log::ClearEntries();

    // Recorded with other content: it still plays, and says so.
    std::string other = text;
    size_t content = other.find("\"content\":\"") + 11;
    other.replace(content, 4, "ffff");
    InputReplay replay;
    ASSERT_TRUE(replay.Load(other));
    replay.Start();
    EXPECT_EQ(Settings::GetInt("NumLevel"), 4);
    EXPECT_TRUE(Settings::Store().Path().empty());
    Settings::SetInt("NumLevel", 5); // the game's own writes stay in memory
    std::ifstream in(file);
    std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(stored.find("9"), std::string::npos) << stored;
    EXPECT_EQ(std::filesystem::last_write_time(file), before);
    std::filesystem::remove(file);
    ASSERT_EQ(Log::Count(LogLevel::Warning), 1u);
    bool warned = false;
    for (const LogEntry& entry : Log::Entries())
        warned = warned || entry.text.find("recorded with other content") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST(RecordedInputText, NumbersReadBackToTheSameValue) {
    const float points[] = {0.0f, 540.0f, 246.79999f, 1.0f / 3.0f, 1e-7f, 1919.9999f, -0.5f, 16777215.0f};
    for (float value : points) {
        RecordedInput input;
        input.kind = RecordedInput::Kind::Move;
        input.pointer = 3;
        input.point = Vector2(value, -value);
        RecordedInput back;
        std::string error;
        ASSERT_TRUE(RecordedInput::Parse(nlohmann::json::parse(input.ToText()), back, error)) << error;
        EXPECT_EQ(back.point.x, value) << input.ToText();
        EXPECT_EQ(back.point.y, -value) << input.ToText();
        EXPECT_LE(input.ToText().size(), 34u) << input.ToText();
    }
    for (double step : {1.0 / 60.0, 0.016684, 0.25, 1e-6}) {
        std::string text = RecordedInput::NumberText(step);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), step) << text;
    }
    EXPECT_EQ(RecordedInput::NumberText(0.016684), "0.016684");
}

} // namespace RecordingTests
