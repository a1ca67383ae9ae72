/*
 * Builds the header of a recording from the running game, writes it as JSON and reads it back.
 * Capture takes the content hash and settings as they are at the call, ToJson lays the fields out,
 * and FromJson checks each for presence and type before using it. The key names are spelled out in
 * both directions and must stay the same in each.
 */
#include "engine/scenario/RecordingHeader.h"

#include "engine/data/Assets.h"
#include "engine/data/ContentHash.h"
#include "engine/scenario/RecordedInput.h"
#include "engine/services/SettingsStore.h"

#include <limits>

namespace Engine {

// The settings are copied, so the call belongs before the run changes any: a value changed earlier
// would be recorded as the starting one.
RecordingHeader RecordingHeader::Capture(std::string game, std::string source, uint64_t seed, int width,
                                         int height) {
    RecordingHeader header;
    header.game = std::move(game);
    header.contentHash = ContentHash::Of(Assets::ContentRoot());
    header.seed = seed;
    header.settings = Settings::Store().Values();
    header.width = width;
    header.height = height;
    header.source = std::move(source);
    return header;
}

// ordered_json keeps the fields in the order given, where plain json would sort them and put
// "content" ahead of "recording". The inner {width, height} becomes an array, because its first
// element is not a text and so makes no key.
nlohmann::ordered_json RecordingHeader::ToJson() const {
    return {{"recording", Mark},         {"format", Format}, {"game", game},
            {"content", contentHash},    {"seed", seed},     {"settings", settings},
            {"window", {width, height}}, {"source", source}};
}

// Stops at the first fault. Fields read before it have already been written to header, so a header
// is usable only when true is returned.
bool RecordingHeader::FromJson(const nlohmann::json& line, RecordingHeader& header, std::string& error) {
    auto mark = line.is_object() ? line.find("recording") : line.end();
    // Each test protects the next: mark is followed only when it points at a field, and read as
    // text only when it is one.
    if (!line.is_object() || mark == line.end() || !mark->is_string() || mark->get<std::string>() != Mark) {
        error = "this is no recording: its first line has no \"recording\": \"" + std::string(Mark) + "\"";
        return false;
    }
    if (!line.contains("format") || !line["format"].is_number_integer() || line["format"] != Format) {
        error = "the recording's format is " +
                (line.contains("format") ? RecordedInput::Brief(line["format"]) : std::string("missing")) +
                "; this game reads format " + std::to_string(Format);
        return false;
    }
    // Writes to out only when the field is there and is a text.
    auto text = [&](const char* key, std::string& out) {
        if (!line.contains(key) || !line[key].is_string()) {
            error = std::string("the header's \"") + key + "\" is not a text";
            return false;
        }
        out = line[key].get<std::string>();
        return true;
    };
    if (!text("game", header.game) || !text("content", header.contentHash) || !text("source", header.source))
        return false;
    // The JSON library parses whole numbers without a sign as unsigned, so the full 64-bit range
    // is accepted and -1 is refused.
    if (!line.contains("seed") || !line["seed"].is_number_unsigned()) {
        error = "the header's \"seed\" is not a whole number of at least 0";
        return false;
    }
    header.seed = line["seed"].get<uint64_t>();
    // A null that stands in for a missing field, so that missing and wrongly typed end in the same
    // check and message.
    static const nlohmann::json None;
    auto found = line.find("window");
    const nlohmann::json& window = found == line.end() ? None : *found;
    // A side of 0 is accepted here, while a "size" input needs at least 1.
    if (!window.is_array() || window.size() != 2 || !window[0].is_number_integer() ||
        !window[1].is_number_integer() || window[0].get<int64_t>() < 0 || window[1].get<int64_t>() < 0 ||
        window[0].get<int64_t>() > MaxWindowSide || window[1].get<int64_t>() > MaxWindowSide) {
        error = "the header's \"window\" is not [width, height] in whole pixels of at most " +
                std::to_string(MaxWindowSide);
        return false;
    }
    header.width = window[0].get<int>();
    header.height = window[1].get<int>();
    header.settings.clear();
    auto foundSettings = line.find("settings");
    const nlohmann::json& settings = foundSettings == line.end() ? None : *foundSettings;
    if (!settings.is_object()) {
        error = "the header's \"settings\" is not an object of whole numbers";
        return false;
    }
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const nlohmann::json& value = it.value();
        // Unsigned values are compared as unsigned, so a huge one cannot wrap into range.
        // 2147483647 fits and 2147483648 does not, while -2147483648 takes the signed branch and
        // fits.
        bool fits = value.is_number_unsigned()
                        ? value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                        : value.is_number_integer() &&
                              value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                              value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (!fits) {
            error = "the setting \"" + it.key().substr(0, 64) + "\" is not a 32-bit whole number";
            return false;
        }
        header.settings[it.key()] = value.get<int32_t>();
    }
    return true;
}

} // namespace Engine
