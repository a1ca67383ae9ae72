/*
 * Connects analytics, haptics and file offers to the page: Install gives each service a C++
 * callback, and each callback calls a JavaScript function made with EM_JS. Text and bytes cross as
 * pointers into the WebAssembly heap, so the JavaScript copies them out before it returns.
 * Uninstall sets the three callbacks back to null.
 */
#include "engine/platform/BrowserServices.h"

#include "engine/services/Analytics.h"
#include "engine/services/FileOffer.h"
#include "engine/services/Haptics.h"

#include <emscripten/emscripten.h>

#include <fstream>
#include <iterator>
#include <string>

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
// The system share sheet where it takes files (phones), else a download.
EM_JS(void, PageOfferFile, (const unsigned char* data, int size, const char* name, const char* mime), {
    try {
        // slice copies the bytes out of the heap; the File must outlive the C++ string, which is
        // freed when OfferFile returns.
        const file = new File([HEAPU8.slice(data, data + size)], UTF8ToString(name), {type: UTF8ToString(mime)});
        if (navigator.canShare && navigator.share && navigator.canShare({files: [file]})) {
            // A rejected share, such as a sheet the player closes, is swallowed and no download
            // follows.
            navigator.share({files: [file]}).catch(() => {});
            return;
        }
        const link = document.createElement('a');
        link.href = URL.createObjectURL(file);
        link.download = file.name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        // The URL keeps the file's data alive until revoked; the one-second delay lets the
        // download start reading it first.
        setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    } catch (e) {
        console.log('offer file: ' + e);
    }
});
// clang-format on

bool OfferFile(const std::string& path, const std::string& name, const std::string& mime) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PageOfferFile(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                  name.c_str(), mime.c_str());
    // True means the file was read and handed to the page, not that the player kept it.
    return true;
}

} // namespace

void BrowserServices::Install() {
    Analytics::SetListener(
        [](const AnalyticsEvent& event) { PageAnalyticsLine(Analytics::JsonLine(event).c_str()); });
    // A success is one short buzz, a failure a longer one.
    Haptics::SetListener([](HapticPulse pulse) { PageVibrate(pulse == HapticPulse::Success ? 40 : 120); });
    FileOffer::SetHandler(&OfferFile);
}

void BrowserServices::Uninstall() {
    Analytics::SetListener(nullptr);
    Haptics::SetListener(nullptr);
    FileOffer::SetHandler(nullptr);
}

} // namespace Engine
