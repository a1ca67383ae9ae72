/*
 * Feeds arbitrary bytes to the engine's readers and aborts when a result breaks a promised
 * property. Every target starts with Fresh, which prepares the per-process content folder on first
 * use and empties the shared asset store, analytics and log, so one input cannot influence the
 * next. Most readers take the bytes from memory; Content and Settings also write them to fixed
 * file names in that folder. Input that a reader rejects simply ends that path, while a property
 * that fails goes through Broken. Find links the names used by callers to the functions.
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
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/Trace.h"
#include "engine/services/Analytics.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace FuzzTargets {

namespace {

// Aborts instead of throwing, so no handler on the way up can swallow the failure and the message
// reaches stderr first.
[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what.c_str());
    std::abort();
}

// A private content folder for the run, the asset store pointed at it, the log quiet and bounded.
const fs::path& Folder() {
    // The static initializer runs once per process, so later calls only return the path.
    static const fs::path folder = [] {
        Engine::Log::SetEcho(false);
        // The process id keeps fuzzers running side by side out of each other's files.
        fs::path made = fs::temp_directory_path() / ("velmora-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(made / "scenes");
        Engine::Assets::SetContentRoot(made.string());
        // The handler builds the path again because atexit takes a plain function, which cannot
        // capture. It could not use folder either: that static finishes construction after this
        // registration, so it is destroyed before the handler runs.
        std::atexit([] {
            std::error_code error;
            // The error_code overload reports a failed removal without throwing during exit.
            fs::remove_all(fs::temp_directory_path() / ("velmora-fuzz-" + std::to_string(::getpid())), error);
        });
        return made;
    }();
    return folder;
}

void WriteFile(const fs::path& path, const uint8_t* data, size_t size) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are on file
    // before a reader opens it. Truncation matters because the same names are reused: a short
    // input must not keep the tail of a longer one.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Fresh() {
    // Called for its side effects, so the log is quiet and the content root set even for targets
    // that write no file.
    Folder();
    Engine::Assets::Clear();
    Engine::Analytics::Clear();
    // Settings judges a file by the number of warnings and errors, so entries of an earlier input
    // would change its verdict.
    Engine::Log::ClearEntries();
}

// The explicit size keeps zero bytes inside the input; a plain C string would end at the first
// one.
std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

} // namespace

void Content(const uint8_t* data, size_t size) {
    Fresh();
    std::string text = Text(data, size);
    std::vector<std::string> errors;
    Json document = Engine::ContentReader::ParseText(text, "fuzz.json", errors);
    if (errors.empty()) {
        // As the objects of a scene or template, then written back and read again.
        Engine::ContentReader::Result result = Engine::ContentReader::ReadObjects(document, "fuzz.json");
        if (result.Ok()) {
            // Borrowed pointers: result keeps ownership of the roots and has to outlive the write.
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
        // Templates stop here after loading; other assets are also written back.
        if (!dynamic_cast<Engine::Template*>(asset)) {
            // The dump uses the replace handler because the input may hold invalid UTF-8, on which
            // the library's default handler throws.
            Json written = Engine::ContentWriter::WriteAsset(*asset);
            (void)written.dump(-1, ' ', false, Json::error_handler_t::replace);
        }
    }
    // As the scene list.
    WriteFile(Folder() / "game.json", data, size);
    // The catalog gets no path here; it depends on the game.json just written under the content
    // root.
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
    // Declared before the runtime, so the variable the builder refers to outlives it.
    auto scene = std::make_unique<Engine::Scene>("Fuzz");
    for (auto& root : result.roots)
        scene->Add(std::move(root));
    Engine::Runtime runtime;
    // The builder gives the scene away, so scene is null after the first call. The requested name
    // is ignored.
    runtime.SetSceneBuilder([&scene](const std::string&) { return std::move(scene); });
    runtime.LoadScene("Fuzz");
    // Four frames of 0.02 s, enough to go past the first frame while keeping an input cheap.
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
        // A prefix test: files whose names merely begin with settings.json go too, so the store
        // starts with nothing but this input beside it.
        if (entry.path().filename().string().rfind("settings.json", 0) == 0) fs::remove(entry.path(), error);
    }
    WriteFile(path, data, size);
    Engine::SettingsStore store(path.string());
    // Taken straight after construction, before the later calls can add log entries of their own.
    bool clean = Engine::Log::Count(Engine::LogLevel::Warning) == 0 &&
                 Engine::Log::Count(Engine::LogLevel::Error) == 0;
    // Empty input is exempt: it is not valid JSON, so the parse below would count a quiet start as
    // a broken property.
    if (clean && size > 0) {
        // Accepted without a word: every value is the file's.
        Json document = Json::parse(Text(data, size), nullptr, false);
        if (document.is_discarded() || !document.is_object()) Broken("an unreadable file was accepted");
        // Equal sizes plus the loop over the store's keys prove both sides equal. With two keys in
        // the file and one in the store, the loop alone would pass. A key repeated in the file
        // counts once, as the parsed object holds it once.
        if (document.size() != store.Values().size()) Broken("a value of the file was dropped silently");
        for (const auto& [key, value] : store.Values()) {
            if (!document.contains(key) || document[key] != value) Broken("the value of " + key + " differs");
        }
    }
    if (!store.IsPersistent()) return;
    store.SetInt("FuzzKey", 7);
    // Opened while the first store is still alive and without a separate save call, so this also
    // requires SetInt to have written the file already.
    Engine::SettingsStore reread(path.string());
    if (reread.Values() != store.Values()) Broken("a save reads back as other values");
}

void Png(const uint8_t* data, size_t size) {
    Fresh();
    Engine::PixelBuffer picture = Engine::PixelBuffer::DecodePng(Text(data, size), "fuzz.png");
    // An empty picture means the input was refused, which is fine; a side of exactly MaxSide is
    // still allowed.
    if (!picture.IsEmpty() &&
        (picture.Width() > Engine::PixelBuffer::MaxSide || picture.Height() > Engine::PixelBuffer::MaxSide))
        Broken("a picture over the size limit was decoded");
}

void Obj(const uint8_t* data, size_t size) {
    Fresh();
    std::optional<Engine::Mesh> mesh = Engine::ObjLoader::Parse(Text(data, size), "fuzz.obj");
    (void)mesh;
}

// Matches exactly, including case, so callers must check for null before calling the result.
Target Find(const std::string& name) {
    if (name == "content") return Content;
    if (name == "scene") return SceneRun;
    if (name == "script") return Script;
    if (name == "settings") return Settings;
    if (name == "png") return Png;
    if (name == "obj") return Obj;
    return nullptr;
}

} // namespace FuzzTargets
