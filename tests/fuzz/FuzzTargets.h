#pragma once
// The fuzzed readers, one function each: libFuzzer's entry points (tests/fuzz/*Fuzz.cpp) call
// them, and the normal test suite replays every kept input through them. Each returns normally
// for any input; a broken property aborts, so the fuzzer reports it like a crash.
#include <cstddef>
#include <cstdint>
#include <string>

namespace FuzzTargets {

/// A scene, a template, a data asset and a game.json from the input; what reads back is
/// written out and read again to the same text.
void Content(const uint8_t* data, size_t size);
/// The input as a scene, loaded into a runtime and run for a few frames.
void SceneRun(const uint8_t* data, size_t size);
/// The input as a scenario script.
void Script(const uint8_t* data, size_t size);
/// The input as a settings file: accepted values equal the file's; a save reads back the same.
void Settings(const uint8_t* data, size_t size);
/// The input as a PNG file.
void Png(const uint8_t* data, size_t size);
/// The input as a Wavefront OBJ file.
void Obj(const uint8_t* data, size_t size);

/// The input as a recording: read, and when it loads played for a few frames on a scene.
void Replay(const uint8_t* data, size_t size);
/// The input as a recording: when it loads, its header and every frame and input recorded again
/// read back the same, and recording that again gives the same text.
void ReplayRoundTrip(const uint8_t* data, size_t size);
/// The input as a scenario script run on a scene of widgets while recording (a few frames at
/// most); what is recorded reads back.
void ScriptRun(const uint8_t* data, size_t size);
/// The input as a program of calls to the recorder's seams (any pointer, axis, scene name, window
/// size and step); what it writes reads back, complete, with as many frames.
void Recorder(const uint8_t* data, size_t size);

/// By name ("content", "scene", "script", "settings", "png", "obj", "replay", "roundtrip",
/// "scriptrun", "recorder"); null for another name.
using Target = void (*)(const uint8_t*, size_t);
Target Find(const std::string& name);

} // namespace FuzzTargets
