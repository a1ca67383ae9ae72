// Recording a run's input and playing it back: a scripted run on a small scene is recorded to a
// string, replayed in a fresh runtime, and both traces agree line for line; bad files are errors
// naming their line; a replay keeps the player's settings file untouched.
#include "engine/data/SceneCatalog.h"
#include "engine/render/PixelBuffer.h"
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
#include <sys/stat.h>
#include <unistd.h>

using namespace Engine;
using namespace EngineTests;

namespace RecordingTests {

/// Logs what the game sees each frame: clicks, drags, the axes, the visibility, a random draw.
class Watcher : public Component {
public:
    int clicks = 0;
    // The running number goes into the log line, so a lost or extra click changes the trace as
    // well as the number of lines.
    void Clicked() { Log::Info("clicked " + std::to_string(++clicks)); }
    // Registers the method under the name that the button's onClick entry in Scene refers to.
    static void Describe(TypeBuilder<Watcher>& type) { type.Method("Clicked", &Watcher::Clicked); }

protected:
    void OnUpdate() override {
        float axis = InputAxes::Get("Horizontal");
        // Only changes are logged, so a value arriving one frame early or late moves its line
        // among the others instead of being lost in repeats.
        if (axis != _axis) Log::Info("axis " + std::to_string(axis));
        _axis = axis;
        if (Social::IsGameShown() != _shown) Log::Info(Social::IsGameShown() ? "shown" : "hidden");
        _shown = Social::IsGameShown();
        // Each draw advances the generator, so a wrong seed or one draw too many shows up in the
        // numbers that follow.
        if (Time::FrameCount() % 7 == 0) Log::Info("draw " + std::to_string(Random::Range(0, 1000)));
    }

private:
    float _axis = 0.0f;
    bool _shown = true;
};
// Registered during static initialisation, before any test loads a scene that names
// "RecordingTests.Watcher".
TypeRegistration<Watcher, Component> watcherRegistration;

// The button sits 400 above the middle of a 1080 x 1920 canvas, so its centre is (540, 960 + 400)
// = (540, 1360). The script's second tap and the expected "down" line use that point, so moving
// the button means changing them too.
const char* Scene = R"({"type": "scene", "objects": [
  {"id": "logic", "name": "Logic", "components": [{"type": "RecordingTests.Watcher"}]},
  {"id": "canvas", "name": "Canvas", "rectTransform": {}, "components": [{"type": "Engine.Canvas"}],
   "children": [
     {"id": "button", "name": "BuyButton", "rectTransform": {"anchoredPosition": [0, 400], "sizeDelta": [300, 120]},
      "components": [{"type": "Engine.Image"},
                     {"type": "Engine.Button", "fields": {"onClick": [{"target": {"ref": "logic"}, "method": "Clicked"}]}}]}
   ]}
]})";

// The drag ends 40 and -20 from the button's centre, inside its half size of 150 x 60, so the
// release still counts as a click. Two frames pass while hidden, which lets Watcher see that state
// before it is reversed. The closing 20 frames carry the run past frame 30, where the frame hook
// sets an axis.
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
    // Log, Settings and Social hold state shared by the whole process, so each test starts by
    // resetting them. The files must be written before the catalog loads.
    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearEntries();
        // Keeps the tests in memory; the one that needs a settings file opens its own afterwards.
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
            // Entries of kind "settings" are dropped, so a difference in them does not fail the
            // comparison of two runs.
            if (entry["kind"] != "settings") lines.push_back(entry.dump());
        }
        return lines;
    }

    /// The script played and recorded; returns the recording's text.
    std::string RecordScript(std::vector<std::string>& lines) {
        std::string text;
        // Must be the same number as the seed given to Capture below, because a replay starts its
        // generator from the header.
        Random::Seed(77);
        Runtime runtime;
        catalog.Attach(runtime);
        Trace trace(runtime);
        InputRecorder recorder;
        // The sink appends to text by reference, so text is declared before the recorder and
        // outlives it.
        recorder.AddSink([&text](const std::string& line) { text += line + "\n"; });
        // Recording begins before the scene is loaded, so that the load itself becomes the input
        // of frame 1. A replay depends on it, as it loads no scene of its own.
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
        // Writes the end line, so it has to come before text is returned; without that line a
        // replay counts as incomplete.
        recorder.End();
        lines = GameLines(trace);
        return text;
    }

    std::vector<std::string> Replay(const std::string& text) {
        // Puts the visibility back to its starting state, whatever the recorded run left behind.
        Social::Reset();
        Random::Seed(12345); // whatever the generator held, the header's seed counts
        InputReplay replay;
        EXPECT_TRUE(replay.Load(text)) << ::testing::PrintToString(replay.Errors());
        // Called before the runtime exists, so the header's seed and settings are in place when
        // the game starts.
        replay.Start();
        Runtime runtime;
        catalog.Attach(runtime);
        Trace trace(runtime);
        // The same hook as in RecordScript. Its axis change is not in the recording, so the
        // replayed game has to make it again by itself.
        runtime.AddFrameHook(FramePhase::FrameStart, [] {
            if (Time::FrameCount() == 30) InputAxes::Set("Vertical", 0.25f);
        });
        // No LoadScene here: the scene arrives as the first frame's recorded input.
        replay.Run(runtime);
        EXPECT_EQ(replay.FramesPlayed(), replay.FrameCount());
        return GameLines(trace);
    }

    // Declared before the catalog, so the folder is destroyed after it.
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
    // Once for the load before the script and once for the script's own "scene Shop".
    EXPECT_EQ(count("\"scene\""), 2);
    // The run has more than 30 frames, and any 31 in a row hold at least four multiples of 7.
    EXPECT_GT(count("draw "), 3);

    // One line for the header, one per frame with input, one per run of quiet frames, the end.
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    ASSERT_GT(lines.size(), 5u);
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(lines[0].rfind("{\"recording\":\"input\",\"format\":1,\"game\":\"Test 1\"", 0), 0u) << lines[0];
    // Frame 1 carries the scene load. The script's "frames 3" are frames 2 to 4, folded into one
    // line with a count of 3, and the tap presses on frame 5 at the button's centre.
    EXPECT_EQ(lines[1], R"({"f":1,"dt":0.02,"in":[["scene","Shop"]]})");
    EXPECT_EQ(lines[2], R"({"dt":0.02,"n":3})");
    EXPECT_EQ(lines[3], R"({"f":5,"dt":0.02,"in":[["down",0,540,1360]]})");
    // Both axes of the joystick command belong to one frame, side by side in the same input list.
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
        // Exactly one: a bad line must not set off further errors about the lines after it.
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

TEST_F(Recording, TheReaderIsBoundedAndTypedAndNeverDumpsWhatItRefuses) {
    const std::string header = R"({"recording":"input","format":1,"game":"x","content":"0","seed":1,)"
                               R"("settings":{},"window":[540,960],"source":"script"})"
                               "\n";
    // The brackets balance, so the text is well-formed and only its depth of 60000 can be the
    // reason to refuse it.
    std::string deep = std::string(60000, '[') + std::string(60000, ']');
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        // Wrong types where the header's fields are: errors, never an exception.
        {"{\"recording\":5}\n", ":1: this is no recording"},
        {"{\"recording\":null}\n", ":1: this is no recording"},
        {"[1]\n", ":1: this is no recording"},
        {"{}\n", ":1: this is no recording"},
        {"{\"recording\":\"input\",\"format\":[1,[2]]}\n", ":1: the recording's format is a list of 2"},
        // Nesting no recording has: refused by depth, named by line, not written out.
        {header + "{\"dt\":0.02,\"in\":" + deep + "}\n", ":2: the line nests deeper than 256"},
        {header + deep + "\n", ":2: the line nests deeper than 256"},
        {header + "[[[[1]]]]\n", ":2: a line of a recording is an object, not a list of 1"},
        {header + "{\"dt\":0.02,\"in\":[[\"down\",[[[1]]],1,2]]}\n", ":2: the \"down\" input is not"},
        {header + "{\"dt\":0.02,\"in\":[[\"up\",0,1,1e113]]}\n", ":2: the \"up\" input is not"}, // no float
        // Totals: frames per line and in all, as --frames allows; steps and window sizes.
        {header + "{\"dt\":0.02,\"n\":9223372036854775807}\n",
         ":2: \"n\" is a count of frames of at least 1"},
        {header + "{\"dt\":0.02,\"n\":18446744073709551615}\n", ":2: \"n\" is a count"},
        {header + "{\"dt\":0.02,\"n\":1e9}\n", ":2: \"n\" is a count"},
        {header + "{\"dt\":0.02,\"n\":6000000}\n{\"dt\":0.02,\"n\":6000000}\n",
         ":3: the recording runs more than 10000000 frames"},
        {header + "{\"dt\":1e300}\n", ":2: a frame needs \"dt\""},
        {header + "{\"dt\":0.02,\"in\":[[\"size\",16384,16384]]}\n",
         ":2: the window size 16384 x 16384 is over 8192"},
        {"{\"recording\":\"input\",\"format\":1,\"game\":\"x\",\"content\":\"0\",\"seed\":1,\"settings\":{},"
         "\"window\":[16384,16384],\"source\":\"script\"}\n",
         ":1: the header's \"window\" is not [width, height] in whole pixels of at most 8192"},
        {header + "{\"dt\":0.02,\"f\":\"" + std::string(5000, 'x') + "\"}\n",
         ":2: the frame is numbered \"xxxx"},
    };
    for (const Case& c : cases) {
        InputReplay replay;
        EXPECT_FALSE(replay.Load(c.text, "bad.jsonl")) << c.error;
        ASSERT_EQ(replay.Errors().size(), 1u) << c.error;
        EXPECT_NE(replay.Errors()[0].find("bad.jsonl" + c.error), std::string::npos)
            << replay.Errors()[0] << "\n(expected " << c.error << ")";
        // The frame number of 5000 characters tests this hardest: its error may quote only the
        // beginning.
        EXPECT_LT(replay.Errors()[0].size(), 300u)
            << "an error names the line and field, it does not dump it";
    }

    // Only regular files: a device that never ends, a pipe without a writer, a folder.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velmora-replay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string fifo = (dir / "pipe").string();
    // Opening a pipe for reading normally blocks until a writer appears, so a reader that opened
    // it without checking the file type first would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // /dev/zero never reports an end, so reading it to the end would not finish either.
    for (const std::string& path : {std::string("/dev/zero"), fifo, dir.string()}) {
        InputReplay replay;
        EXPECT_FALSE(replay.LoadFile(path)) << path;
        ASSERT_EQ(replay.Errors().size(), 1u);
        EXPECT_NE(replay.Errors()[0].find("is not a regular file"), std::string::npos) << replay.Errors()[0];
    }
    std::filesystem::remove_all(dir);
}

TEST_F(Recording, AScriptSceneNameThatIsNotUtf8IsRecordedAndReadBack) {
    std::string text;
    Runtime runtime;
    catalog.Attach(runtime);
    Trace trace(runtime);
    InputRecorder recorder;
    recorder.AddSink([&text](const std::string& line) { text += line + "\n"; });
    recorder.Begin(RecordingHeader::Capture("Test 1", "script", 1, 540, 960));
    runtime.LoadScene("Shop");
    runtime.Step(0.02);
    ScenarioRunner runner(runtime, trace, 0.02);
    ASSERT_TRUE(runner.Load("scene \xff\xfe\n"));
    // The run fails on the unknown scene, but the request had already reached the recorder, and
    // that is what the rest of the test looks at.
    EXPECT_FALSE(runner.Run()) << "no such scene";
    recorder.End();
    InputReplay replay;
    ASSERT_TRUE(replay.Load(text)) << ::testing::PrintToString(replay.Errors());
    EXPECT_TRUE(replay.IsComplete());
    // Neither 0xff nor 0xfe can occur in UTF-8, so each byte is replaced by U+FFFD, whose encoding
    // is ef bf bd. Written unchanged, they would make the line invalid JSON.
    EXPECT_NE(text.find("[\"scene\",\"\xef\xbf\xbd\xef\xbf\xbd\"]"), std::string::npos) << text;
}

TEST_F(Recording, AFailedWriteIsSaidOnceAndTheRunGoesOn) {
    Runtime runtime;
    catalog.Attach(runtime);
    {
        // The inner block destroys the trace and the recorder before the log is checked, so an
        // error raised only on closing is counted too.
        Trace trace(runtime);
        InputRecorder recorder;
        // On Linux /dev/full opens normally and fails each write with "No space left on device",
        // so adding the file succeeds and the trouble starts with the first line.
        ASSERT_TRUE(recorder.AddFile("/dev/full"));
        ASSERT_TRUE(trace.Open("/dev/full"));
        recorder.Begin(RecordingHeader::Capture("Test 1", "script", 1, 540, 960));
        runtime.LoadScene("Shop");
        for (int i = 0; i < 5; ++i)
            runtime.Step(0.02);
        Log::Info("a line for the trace");
        recorder.End();
    }
    EXPECT_TRUE(Log::Contains("InputRecorder: /dev/full: cannot write line 1 (No space left on device)"));
    EXPECT_TRUE(Log::Contains("Trace: /dev/full: cannot write line"));
    // One from the recorder and one from the trace, although several frames were stepped after the
    // first failure.
    EXPECT_EQ(Log::Count(LogLevel::Error), 2u) << "each said once";

    // A picture on a full disk: false, said, and no torn file reported as written.
    Log::ClearEntries();
    PixelBuffer picture(8, 8);
    EXPECT_FALSE(picture.WritePng("/dev/full"));
    EXPECT_TRUE(Log::Contains("could not write /dev/full (No space left on device after 0 of"));
}

TEST_F(Recording, AReplaysWarningsAreInItsTrace) {
    std::vector<std::string> unused;
    std::string text = RecordScript(unused);
    std::string cut = text.substr(0, text.rfind("{\"end\""));
    InputReplay replay;
    ASSERT_TRUE(replay.Load(cut, "cut.jsonl"));
    // The warning does not make Load fail; it is kept in Warnings(), where it can be read after
    // loading.
    ASSERT_EQ(replay.Warnings().size(), 1u);
    EXPECT_NE(replay.Warnings()[0].find("without its end line"), std::string::npos);
}

TEST_F(Recording, AReplayUsesTheHeadersSettingsAndNeverWritesThePlayersFile) {
    // Outside the content folder, whose hash the header keeps.
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("velmora-replay-settings-" + std::to_string(::getpid()) + ".json");
    std::filesystem::remove(file);
    // Replaces the in-memory store from SetUp with a real file, which the replay must then leave
    // alone.
    Settings::Open(file.string());
    // Set before recording, so that the header captures 4; the file moves on to 9 afterwards, and
    // the two values tell which source a replay uses.
    Settings::SetInt("NumLevel", 4);
    std::vector<std::string> unused;
    std::string text = RecordScript(unused);
    Settings::SetInt("NumLevel", 9); // the player went on after the recording
    // Taken after the last write that is meant to reach the file.
    auto before = std::filesystem::last_write_time(file);
    Log::ClearEntries();

    // Recorded with other content: it still plays, and says so.
    std::string other = text;
    // 11 is the length of "content":" with its quotes and colon, so the position is the first
    // character of the hash, and the next four are overwritten.
    size_t content = other.find("\"content\":\"") + 11;
    other.replace(content, 4, "ffff");
    InputReplay replay;
    ASSERT_TRUE(replay.Load(other));
    replay.Start();
    EXPECT_EQ(Settings::GetInt("NumLevel"), 4);
    // An empty path means the store has no file behind it, so the write of 5 below cannot reach
    // the disk.
    EXPECT_TRUE(Settings::Store().Path().empty());
    Settings::SetInt("NumLevel", 5); // the game's own writes stay in memory
    std::ifstream in(file);
    std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(stored.find("9"), std::string::npos) << stored;
    EXPECT_EQ(std::filesystem::last_write_time(file), before);
    // Removed before the assertion that may end the test early.
    std::filesystem::remove(file);
    ASSERT_EQ(Log::Count(LogLevel::Warning), 1u);
    bool warned = false;
    for (const LogEntry& entry : Log::Entries())
        warned = warned || entry.text.find("recorded with other content") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST(RecordedInputText, NumbersReadBackToTheSameValue) {
    // The values cover whole numbers, a fraction without an exact decimal form, a very small
    // number and 16777215, which is 2^24 - 1. The comparison below is exact, so losing a single
    // digit that matters fails it.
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
        // Rules out printing a float with the digits of a double: 1/3 would become
        // 0.3333333432674408, and that number with its negative alone takes more than 34
        // characters.
        EXPECT_LE(input.ToText().size(), 34u) << input.ToText();
    }
    for (double step : {1.0 / 60.0, 0.016684, 0.25, 1e-6}) {
        std::string text = RecordedInput::NumberText(step);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), step) << text;
    }
    // The shortest text that reads back to the same value, not one padded to full precision such
    // as 0.016684000000000001.
    EXPECT_EQ(RecordedInput::NumberText(0.016684), "0.016684");
}

} // namespace RecordingTests
