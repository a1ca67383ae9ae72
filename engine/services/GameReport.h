#pragma once
// Records a game wants kept beside its log, each a kind and a JSON object ("reward", "unlock"):
// the latest MaxReports stay in memory for tests, and a listener (the scenario trace) sees each
// one as it is made. Main thread only.
#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Engine {

struct GameReportEntry {
    std::string kind;
    nlohmann::json fields;
};

class GameReport {
public:
    static constexpr size_t MaxReports = 1000;

    /// fields should be a JSON object; its "kind" is set to kind.
    static void Write(const std::string& kind, nlohmann::json fields);
    /// Oldest first, at most MaxReports.
    static const std::vector<GameReportEntry>& Entries();
    static void Clear();
    /// Called for every record after it is kept; an empty function stops it.
    static void SetListener(std::function<void(const GameReportEntry&)> listener);
};

} // namespace Engine
