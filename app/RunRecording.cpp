/*
 * Records a run to a named file, which must open, and to a kept last run, whose failure is only a
 * warning; both are added before Begin gets the header.
 */
#include "RunRecording.h"

#include "engine/services/Log.h"

#include <cstdio>
#include <filesystem>

bool RunRecording::Start(const std::string& file, const std::string& keepFolder,
                         const Engine::RecordingHeader& header) {
    namespace fs = std::filesystem;
    if (!file.empty() && !_recorder.AddFile(file)) {
        std::fprintf(stderr, "velmora: cannot write the recording %s\n", file.c_str());
        return false;
    }
    if (!keepFolder.empty()) {
        std::error_code error;
        fs::path last = fs::path(keepFolder) / LastRunName;
        fs::create_directories(keepFolder, error);
        // Moves the earlier run aside before its name is used again.
        if (fs::exists(last, error)) fs::rename(last, fs::path(keepFolder) / PreviousRunName, error);
        if (error || !_recorder.AddFile(last.string()))
            Engine::Log::Warning("velmora: this run is not kept in " + last.string() +
                                 (error ? " (" + error.message() + ")" : std::string()));
    }
    _recorder.Begin(header);
    return true;
}

// A bare "settings.json" has no parent and gives an empty text, which Start takes as no folder.
std::string RunRecording::FolderOf(const std::string& settingsPath) {
    return std::filesystem::path(settingsPath).parent_path().string();
}
