#pragma once
// The first line of a recording: what a replay needs to start the run as it started. The game and
// its version, a hash of the content folder, the random seed, the stored settings at the start,
// the window's drawable size, and what drove the run ("window", "script", "autoplay", "frames",
// "browser"), which decides what a replay writes into its trace besides the game's own lines.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace Engine {

struct RecordingHeader {
    /// The layout of the file; a reader refuses other numbers.
    static constexpr int Format = 1;
    /// The text of the "recording" field that marks a file as one.
    static constexpr const char* Mark = "input";
    /// Largest window side a recording may give (its header or a size change).
    static constexpr int MaxWindowSide = 8192;

    std::string game;
    std::string contentHash;
    uint64_t seed = 0;
    std::map<std::string, int32_t> settings;
    int width = 0;
    int height = 0;
    std::string source;

    /// The header of a run starting now: the stored settings as they are and the hash of the
    /// content folder in use.
    static RecordingHeader Capture(std::string game, std::string source, uint64_t seed, int width,
                                   int height);

    /// Its fields in the order above, the mark first.
    nlohmann::ordered_json ToJson() const;
    /// False with a message naming the field when the line is no header this reader can use.
    static bool FromJson(const nlohmann::json& line, RecordingHeader& header, std::string& error);
};

} // namespace Engine
