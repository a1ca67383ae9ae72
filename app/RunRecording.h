#pragma once
// The app's recording of a run: to the file given with --record and, for the desktop game, to
// last-run.jsonl in the settings folder, where the recording before it is kept as
// previous-run.jsonl. A player who met something odd sends that file; `velmora --replay` plays it.
#include "engine/scenario/InputRecorder.h"

#include <string>

class RunRecording {
public:
    static constexpr const char* LastRunName = "last-run.jsonl";
    static constexpr const char* PreviousRunName = "previous-run.jsonl";

    /// Begins recording to `file` (when not empty) and, when `keepFolder` is not empty, to the last
    /// run there. False after printing why when `file` cannot be written; a last run that cannot
    /// be kept is only a warning.
    bool Start(const std::string& file, const std::string& keepFolder, const Engine::RecordingHeader& header);
    /// Writes the end line.
    void Finish() { _recorder.End(); }
    bool IsRecording() const { return _recorder.IsRecording(); }

    /// The folder of a settings file, where the last run is kept.
    static std::string FolderOf(const std::string& settingsPath);

private:
    Engine::InputRecorder _recorder;
};
