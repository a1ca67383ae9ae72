/*
 * Feeds arbitrary bytes to the engine's readers, runtime and input recorder, and aborts the
 * process when a result breaks a property; input that a reader refuses is a normal outcome. Each
 * target starts with Fresh(), because the content folder, asset store, analytics and log are
 * shared by all inputs of one process. The recording targets use a PlayWorld to act on, a Capture
 * to record into, or both. The recorder's seams are static functions that name no recorder, so the
 * calls meant for a Capture are made between its Begin and End.
 */
#include "FuzzTargets.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Asset.h"
#include "engine/data/Assets.h"
#include "engine/data/ContentReader.h"
#include "engine/data/ContentWriter.h"
#include "engine/data/SceneCatalog.h"
#include "engine/data/Template.h"
#include "engine/mesh/ObjLoader.h"
#include "engine/render/PixelBuffer.h"
#include "engine/scenario/InputRecorder.h"
#include "engine/scenario/InputReplay.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/Trace.h"
#include "engine/services/Analytics.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace FuzzTargets {

namespace {

// Does not return, so code after a check may rely on what was checked. abort() skips atexit
// handlers, which leaves Folder()'s files in place.
[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what.c_str());
    std::abort();
}

// A private content folder for the run, the asset store pointed at it, the log quiet and bounded.
const fs::path& Folder() {
    static const fs::path folder = [] {
        Engine::Log::SetEcho(false);
        fs::path made = fs::temp_directory_path() / ("velmora-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(made / "scenes");
        Engine::Assets::SetContentRoot(made.string());
        // atexit() takes a plain function, so the lambda captures nothing and builds the path
        // again; both expressions must stay the same.
        std::atexit([] {
            std::error_code error;
            fs::remove_all(fs::temp_directory_path() / ("velmora-fuzz-" + std::to_string(::getpid())), error);
        });
        return made;
    }();
    return folder;
}

void WriteFile(const fs::path& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Settings() reads the warning and error counts as those of its own input, so the log has to be
// emptied first. Files stay: the targets overwrite the ones they load.
void Fresh() {
    Folder();
    Engine::Assets::Clear();
    Engine::Analytics::Clear();
    Engine::Log::ClearEntries();
}

std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

} // namespace

// The same bytes go through three readers in turn, and a refusal by one does not keep the others
// from seeing them. Only the write-back of objects is checked; for the asset and the scene list it
// is enough that the calls return.
void Content(const uint8_t* data, size_t size) {
    Fresh();
    std::string text = Text(data, size);
    std::vector<std::string> errors;
    Json document = Engine::ContentReader::ParseText(text, "fuzz.json", errors);
    if (errors.empty()) {
        // As the objects of a scene or template, then written back and read again.
        Engine::ContentReader::Result result = Engine::ContentReader::ReadObjects(document, "fuzz.json");
        if (result.Ok()) {
            std::vector<const Engine::SceneObject*> roots;
            for (const auto& root : result.roots)
                roots.push_back(root.get());
            Json written = Engine::ContentWriter::WriteObjects(roots);
            Engine::ContentReader::Result again = Engine::ContentReader::ReadObjects(written, "written.json");
            if (!again.Ok()) Broken("a scene written back does not read again: " + again.errors.front());
        }
    }
    // As an asset file (template or data asset), written back when it loads.
    WriteFile(Folder() / "Fuzz.json", data, size);
    errors.clear();
    if (Engine::Asset* asset = Engine::Assets::Load("Fuzz.json", &errors)) {
        if (!dynamic_cast<Engine::Template*>(asset)) {
            // By default dump() throws on a string that is not valid UTF-8; the replace handler
            // puts a substitute character there instead.
            Json written = Engine::ContentWriter::WriteAsset(*asset);
            (void)written.dump(-1, ' ', false, Json::error_handler_t::replace);
        }
    }
    // As the scene list.
    WriteFile(Folder() / "game.json", data, size);
    Engine::SceneCatalog catalog;
    catalog.Load(&errors);
}

void SceneRun(const uint8_t* data, size_t size) {
    Fresh();
    std::vector<std::string> errors;
    Json document = Engine::ContentReader::ParseText(Text(data, size), "scenes/Fuzz.json", errors);
    if (!errors.empty()) return;
    Engine::ContentReader::Result result = Engine::ContentReader::ReadObjects(document, "scenes/Fuzz.json");
    if (!result.Ok()) return;
    auto scene = std::make_unique<Engine::Scene>("Fuzz");
    for (auto& root : result.roots)
        scene->Add(std::move(root));
    Engine::Runtime runtime;
    // The builder moves the scene out, so the first request gets it and a later one gets a null
    // pointer. scene is declared before runtime, so the captured reference stays valid for as long
    // as the runtime exists.
    runtime.SetSceneBuilder([&scene](const std::string&) { return std::move(scene); });
    runtime.LoadScene("Fuzz");
    runtime.Run(4, 0.02);
}

void Script(const uint8_t* data, size_t size) {
    Fresh();
    Engine::Runtime runtime;
    Engine::Trace trace(runtime);
    Engine::ScenarioRunner runner(runtime, trace);
    runner.Load(Text(data, size), "fuzz.script");
}

void Settings(const uint8_t* data, size_t size) {
    Fresh();
    fs::path path = Folder() / "settings.json";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(Folder(), error)) {
        // rfind(..., 0) == 0 tests for a prefix, so files named settings.json plus a suffix go as
        // well and cannot affect this input.
        if (entry.path().filename().string().rfind("settings.json", 0) == 0) fs::remove(entry.path(), error);
    }
    WriteFile(path, data, size);
    Engine::SettingsStore store(path.string());
    // No warning and no error means the store claims to have taken the whole file. Only then are
    // its values compared with the file's.
    bool clean = Engine::Log::Count(Engine::LogLevel::Warning) == 0 &&
                 Engine::Log::Count(Engine::LogLevel::Error) == 0;
    // An empty or blank file holds nothing and is taken silently as an empty store.
    if (clean && Text(data, size).find_first_not_of(" \t\r\n") != std::string::npos) {
        // Accepted without a word: every value is the file's.
        Json document = Json::parse(Text(data, size), nullptr, false);
        if (document.is_discarded() || !document.is_object()) Broken("an unreadable file was accepted");
        const char* key = Engine::SettingsStore::MarkerKey;
        // The store's marker is no setting and is not expected in Values(), so it is taken off the
        // count: a file with the marker and two settings has 3 members, and 3 - 1 = 2 values must
        // be there. The same key with another value counts as a setting.
        size_t marker = document.contains(key) && document[key] == Engine::SettingsStore::MarkerText ? 1 : 0;
        if (document.size() - marker != store.Values().size())
            Broken("a value of the file was dropped silently");
        for (const auto& [key, value] : store.Values()) {
            if (!document.contains(key) || document[key] != value) Broken("the value of " + key + " differs");
        }
    }
    if (!store.IsPersistent()) return;
    store.SetInt("FuzzKey", 7);
    // Opened on the same path with no explicit save before it, so the comparison holds only if
    // SetInt() has already put the value in the file.
    Engine::SettingsStore reread(path.string());
    if (reread.Values() != store.Values()) Broken("a save reads back as other values");
}

void Png(const uint8_t* data, size_t size) {
    Fresh();
    Engine::PixelBuffer picture = Engine::PixelBuffer::DecodePng(Text(data, size), "fuzz.png");
    if (!picture.IsEmpty() &&
        (picture.Width() > Engine::PixelBuffer::MaxSide || picture.Height() > Engine::PixelBuffer::MaxSide))
        Broken("a picture over the size limit was decoded");
}

void Obj(const uint8_t* data, size_t size) {
    Fresh();
    std::optional<Engine::Mesh> mesh = Engine::ObjLoader::Parse(Text(data, size), "fuzz.obj");
    (void)mesh;
}

namespace {

// A scene of the engine's own widgets for scripts and replays to act on: a button, a drag area.
const char* PlayScene = R"({"type": "scene", "objects": [
  {"id": "canvas", "name": "Canvas", "rectTransform": {}, "components": [{"type": "Engine.Canvas"}],
   "children": [
     {"id": "area", "name": "DragArea", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 0.5], "sizeDelta": [0, 0]},
      "components": [{"type": "Engine.Image"}]},
     {"id": "button", "name": "Button", "rectTransform": {"anchoredPosition": [0, 400], "sizeDelta": [300, 120]},
      "components": [{"type": "Engine.Image"}, {"type": "Engine.Button"}]}
   ]}
]})";

// Frames a harness lets one input run (a script's "frames 1000000" or a replay's "n" would take
// minutes): enough to reach every command and input.
constexpr int64_t FrameBudget = 240;

// Made anew for each input that needs it. The files are written every time because Content() puts
// its own input in the same game.json. Both scenes have the same widgets, so a script's paths hold
// after a switch to "Other".
struct PlayWorld {
    Engine::Runtime runtime;
    Engine::SceneCatalog catalog;

    PlayWorld() {
        WriteFile(Folder() / "game.json",
                  reinterpret_cast<const uint8_t*>(R"({"bootScene": "Fuzz", "scenes": ["Fuzz", "Other"]})"),
                  std::strlen(R"({"bootScene": "Fuzz", "scenes": ["Fuzz", "Other"]})"));
        WriteFile(Folder() / "scenes" / "Fuzz.json", reinterpret_cast<const uint8_t*>(PlayScene),
                  std::strlen(PlayScene));
        WriteFile(Folder() / "scenes" / "Other.json", reinterpret_cast<const uint8_t*>(PlayScene),
                  std::strlen(PlayScene));
        std::vector<std::string> errors;
        if (!catalog.Load(&errors)) Broken("the harness's own scene list does not load");
        catalog.Attach(runtime);
        runtime.LoadScene("Fuzz");
        // One step so that the scene is up before the input acts. The targets call Start() or
        // Begin() later, so it is neither a played nor a recorded frame.
        runtime.Step(0.02);
    }
};

// Lines in memory, and the recording they make.
struct Capture {
    std::string text;
    Engine::InputRecorder recorder;
    Capture() {
        // The sink keeps this, so a Capture must stay where it was made and not be copied or
        // moved. text is declared before recorder and therefore outlives it.
        recorder.AddSink([this](const std::string& line) { text += line + '\n'; });
    }
};

Engine::RecordingHeader FuzzHeader() {
    Engine::RecordingHeader header;
    header.game = "Fuzz";
    header.contentHash = "0";
    header.seed = 1;
    header.width = 540;
    header.height = 960;
    header.source = "script";
    return header;
}

// A recording loads, complete, with the frames the recorder counted.
void ExpectReadable(const Capture& capture, const char* what) {
    Engine::InputReplay replay;
    if (!replay.Load(capture.text, "recorded.jsonl"))
        Broken(std::string(what) +
               ": the recorder wrote what its reader refuses: " + replay.Errors().front());
    if (!replay.IsComplete()) Broken(std::string(what) + ": a finished recording reads as cut short");
    if (replay.FrameCount() != capture.recorder.Frames())
        Broken(std::string(what) + ": the recording reads back as another number of frames");
}

// Every frame of a replay with its step and the text of its inputs, for comparing two recordings.
std::vector<std::string> Expanded(const Engine::InputReplay& replay) {
    // Runs are spelled out frame by frame, so two recordings that split a run of equal frames
    // differently still compare equal. A run of 3 frames with step 0.02 and one input gives three
    // lines, the first with the input's text after the step, the others with the step alone.
    std::vector<std::string> frames;
    for (const Engine::InputReplay::Frame& frame : replay.Frames()) {
        for (int64_t i = 0; i < frame.count; ++i) {
            std::string line = Engine::RecordedInput::NumberText(frame.delta);
            if (i == 0) {
                for (const Engine::RecordedInput& input : frame.inputs)
                    line += " " + input.ToText();
            }
            frames.push_back(std::move(line));
        }
    }
    std::string trailing = "end";
    for (const Engine::RecordedInput& input : replay.Trailing())
        trailing += " " + input.ToText();
    frames.push_back(trailing);
    return frames;
}

// Hands an input to the recorder's seams, as the engine does where it enters.
void Feed(const Engine::RecordedInput& input) {
    using Kind = Engine::RecordedInput::Kind;
    switch (input.kind) {
    case Kind::Down:
    case Kind::Move:
    case Kind::Up:
        Engine::InputRecorder::Pointer(input.kind, input.pointer, input.point);
        break;
    case Kind::Axis:
        Engine::InputRecorder::Axis(input.name, input.value);
        break;
    case Kind::Visible:
        Engine::InputRecorder::Visibility(input.shown);
        break;
    case Kind::Scene:
        Engine::InputRecorder::SceneRequest(input.name);
        break;
    case Kind::Size:
        Engine::InputRecorder::WindowSize(input.width, input.height);
        break;
    }
}

// The replay's frames recorded again, through the seams.
std::string Rerecord(const Engine::InputReplay& replay) {
    Capture capture;
    capture.recorder.Begin(replay.Header());
    for (const Engine::InputReplay::Frame& frame : replay.Frames()) {
        // Inputs go in ahead of their frame's step, and only on the first frame of a run. Each
        // frame is stepped singly, a run of 90 as 90 calls, so the recorder has to form the runs
        // itself.
        for (int64_t i = 0; i < frame.count; ++i) {
            if (i == 0) {
                for (const Engine::RecordedInput& input : frame.inputs)
                    Feed(input);
            }
            Engine::InputRecorder::FrameStep(frame.delta);
        }
    }
    for (const Engine::RecordedInput& input : replay.Trailing())
        Feed(input);
    capture.recorder.End();
    return capture.text;
}

} // namespace

void Replay(const uint8_t* data, size_t size) {
    Fresh();
    Engine::InputReplay replay;
    if (!replay.Load(Text(data, size), "fuzz.jsonl")) {
        if (replay.Errors().empty()) Broken("a refused recording gives no error");
        return;
    }
    if (replay.FrameCount() > Engine::InputReplay::MaxFrames) Broken("a replay over the frame limit loaded");
    PlayWorld world;
    replay.Start();
    // Ends at the budget or when StepFrame() returns false. A replay of 1000 frames gets at most
    // 240 steps, which is why the check below asks for no more than FrameCount(), not for
    // equality.
    for (int64_t frame = 0; frame < FrameBudget && replay.StepFrame(world.runtime); ++frame) {
    }
    if (replay.FramesPlayed() > replay.FrameCount()) Broken("a replay ran more frames than it holds");
}

void ReplayRoundTrip(const uint8_t* data, size_t size) {
    Fresh();
    Engine::InputReplay replay;
    // Expanded() builds a string for each frame and Rerecord() makes a call for each, so long
    // replays are left out to keep one input short.
    if (!replay.Load(Text(data, size), "fuzz.jsonl") || replay.FrameCount() > 20000) return;
    // The header, written and read again, is the same.
    Engine::RecordingHeader header;
    std::string error;
    if (!Engine::RecordingHeader::FromJson(replay.Header().ToJson(), header, error))
        Broken("a header written back does not read: " + error);
    if (header.ToJson() != replay.Header().ToJson()) Broken("a header written back reads as another");
    // Every frame and input, recorded again and read back, is the same; and the same text again.
    std::string once = Rerecord(replay);
    Engine::InputReplay again;
    if (!again.Load(once, "again.jsonl"))
        Broken("a recording made again does not load: " + again.Errors().front());
    // The input's own text is not compared, as it may be laid out in another way. Only the
    // recorder's text, made twice, has to match exactly.
    if (Expanded(again) != Expanded(replay)) Broken("recorded again, the frames or inputs differ");
    if (Rerecord(again) != once) Broken("recording a recording twice gives two texts");
}

void ScriptRun(const uint8_t* data, size_t size) {
    Fresh();
    PlayWorld world;
    Engine::Trace trace(world.runtime);
    trace.SetKeepEntries(false);
    Capture capture;
    Engine::RecordingHeader header = FuzzHeader();
    capture.recorder.Begin(header);
    Engine::ScenarioRunner runner(world.runtime, trace, 0.02);
    runner.SetFrameLimit(FrameBudget);
    if (runner.Load(Text(data, size), "fuzz.script")) {
        bool ran = runner.Run();
        if (!ran && runner.Errors().empty()) Broken("a failed script gives no error");
    }
    // Also reached when the script does not load; the recording then has no frames from a run and
    // must read back all the same.
    capture.recorder.End();
    // What the run recorded (a script under --record) always reads back.
    ExpectReadable(capture, "a script's run");
}

void Recorder(const uint8_t* data, size_t size) {
    Fresh();
    // The input as a program of seam calls: one byte picks the call, the next bytes its values.
    size_t at = 0;
    // Past the end each byte is 0, so a call cut off by the end of the input is still made, with
    // zeros for what is missing.
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    // High byte first: the bytes 0, 0, 1, 2 give 258.
    auto word = [&]() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | byte();
        return value;
    };
    // Any bit pattern is allowed, so infinities and NaN reach the recorder too.
    auto number = [&]() {
        uint32_t bits = word();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    };
    auto text = [&]() {
        size_t length = std::min<size_t>(byte() % 24, size - std::min(at, size));
        std::string name(reinterpret_cast<const char*>(data) + std::min(at, size), length);
        at += length;
        return name;
    };
    Capture capture;
    Engine::RecordingHeader header = FuzzHeader();
    header.settings = {{"NumLevel", static_cast<int32_t>(word())}};
    header.game = text();
    capture.recorder.Begin(header);
    std::vector<Engine::RecordedInput> fed;
    int frames = 0;
    // The limit is tested between calls, and one call adds up to 90 frames, so a recording can
    // reach 3999 + 90 = 4089.
    while (at < size && frames < 4000) {
        using Kind = Engine::RecordedInput::Kind;
        switch (byte() % 8) {
        case 0:
        case 1:
        case 2: {
            // Relies on the three pointer kinds having the values 0 to 2.
            Kind kind = static_cast<Kind>(byte() % 3);
            int pointer = static_cast<int>(word());
            Engine::Vector2 point(number(), number());
            Engine::InputRecorder::Pointer(kind, pointer, point);
            break;
        }
        case 3:
            Engine::InputRecorder::Axis(text(), number());
            break;
        case 4:
            Engine::InputRecorder::Visibility(byte() & 1);
            break;
        case 5:
            Engine::InputRecorder::SceneRequest(text()); // bytes that may not be UTF-8
            break;
        case 6:
            Engine::InputRecorder::WindowSize(static_cast<int>(word()), static_cast<int>(word()));
            break;
        default: {
            // A few steps: the same one repeated (a run of quiet frames) or a new one.
            double step = (byte() & 1) ? 1.0 / 60.0 : static_cast<double>(number());
            // 1 to 90 steps: a byte of 200 gives 1 + 200 % 90 = 21.
            int repeat = 1 + byte() % 90;
            for (int i = 0; i < repeat; ++i, ++frames)
                Engine::InputRecorder::FrameStep(step);
            break;
        }
        }
        // Flushes at points the input chooses, also between equal steps. Once the input is used up
        // byte() gives 0, so the pass that uses it up flushes too.
        if (byte() % 16 == 0) capture.recorder.Flush();
    }
    capture.recorder.End();
    ExpectReadable(capture, "the recorder");
}

// A new target needs a line here and its name in the header's list.
Target Find(const std::string& name) {
    if (name == "replay") return Replay;
    if (name == "roundtrip") return ReplayRoundTrip;
    if (name == "scriptrun") return ScriptRun;
    if (name == "recorder") return Recorder;
    if (name == "content") return Content;
    if (name == "scene") return SceneRun;
    if (name == "script") return Script;
    if (name == "settings") return Settings;
    if (name == "png") return Png;
    if (name == "obj") return Obj;
    return nullptr;
}

} // namespace FuzzTargets
