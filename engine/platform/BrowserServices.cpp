#include "engine/platform/BrowserServices.h"

#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"

#include <emscripten/emscripten.h>

namespace Engine {

namespace {

// JavaScript: clang-format would take it for C++.
// clang-format off
EM_JS(void, PageAnalyticsLine, (const char* line), {
    const text = UTF8ToString(line);
    (window.velmoraAnalytics = window.velmoraAnalytics || []).push(text);
    console.log('analytics ' + text);
});

EM_JS(void, PageVibrate, (int milliseconds), {
    try {
        if (navigator.vibrate) navigator.vibrate(milliseconds);
    } catch (e) {
    }
});
// clang-format on

} // namespace

void BrowserServices::Install() {
    Analytics::SetListener(
        [](const AnalyticsEvent& event) { PageAnalyticsLine(Analytics::JsonLine(event).c_str()); });
    // A success is one short buzz, a failure a longer one.
    Haptics::SetListener([](HapticPulse pulse) { PageVibrate(pulse == HapticPulse::Success ? 40 : 120); });
}

void BrowserServices::Uninstall() {
    Analytics::SetListener(nullptr);
    Haptics::SetListener(nullptr);
}

} // namespace Engine
