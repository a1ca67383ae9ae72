/*
 * Keeps reports in one process-wide list, dropping the oldest when it is full, then hands the new
 * one to the listener.
 */
#include "engine/services/GameReport.h"

namespace Engine {

namespace {
std::vector<GameReportEntry>& Kept() {
    static std::vector<GameReportEntry> entries;
    return entries;
}
std::function<void(const GameReportEntry&)>& Listener() {
    static std::function<void(const GameReportEntry&)> listener;
    return listener;
}
} // namespace

void GameReport::Write(const std::string& kind, nlohmann::json fields) {
    // An array, string or null is replaced by an empty object, so kept fields are objects.
    if (!fields.is_object()) fields = nlohmann::json::object();
    std::vector<GameReportEntry>& kept = Kept();
    // Makes room first: with 1000 kept, the oldest goes and the size stays 1000.
    if (kept.size() >= MaxReports) kept.erase(kept.begin());
    kept.push_back({kind, std::move(fields)});
    if (Listener()) Listener()(kept.back());
}

const std::vector<GameReportEntry>& GameReport::Entries() {
    return Kept();
}

void GameReport::Clear() {
    Kept().clear();
}

void GameReport::SetListener(std::function<void(const GameReportEntry&)> listener) {
    Listener() = std::move(listener);
}

} // namespace Engine
