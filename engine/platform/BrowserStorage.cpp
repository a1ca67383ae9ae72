#include "engine/platform/BrowserStorage.h"

#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

namespace Engine {

namespace {

// Local storage can be missing or refuse (private modes, a full quota): the game then plays on
// with settings kept for this page only.
// JavaScript: clang-format would take it for C++.
// clang-format off
EM_JS(char*, LocalStorageRead, (const char* key, int limit), {
    try {
        const value = window.localStorage.getItem(UTF8ToString(key));
        if (value === null) return 0;
        // Too long for settings: handed on cut, so the reader sets it aside without copying it all.
        const kept = value.length > limit ? value.substring(0, limit + 1) : value;
        const size = lengthBytesUTF8(kept) + 1;
        const text = _malloc(size);
        stringToUTF8(kept, text, size);
        return text;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, LocalStorageWrite, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, LocalStorageRemove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
    } catch (e) {
    }
});

// Another tab's save (or a clear of the site's storage) reaches this one as a storage event.
EM_JS(void, ListenForOtherTabs, (const char* key), {
    const watched = UTF8ToString(key);
    window.addEventListener("storage", (event) => {
        if (event.key === watched || event.key === null) _BrowserStorageOtherTabChanged();
    });
});
// clang-format on

bool ReadFile(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
}

// Settings text, or empty with the reason it is not.
bool IsSettings(const std::string& text, std::string& problem) {
    if (text.size() > SettingsStore::MaxFileBytes) {
        problem = "is larger than any settings (" + std::to_string(text.size()) + " bytes or more)";
        return false;
    }
    std::map<std::string, int32_t> values;
    SettingsStore::TextKind kind = SettingsStore::ReadText(text, values, problem);
    if (kind == SettingsStore::TextKind::Settings) return true;
    if (kind == SettingsStore::TextKind::Empty) problem = "is empty";
    return false;
}

} // namespace

BrowserStorage* BrowserStorage::_listening = nullptr;

BrowserStorage::BrowserStorage(std::string key, std::string path)
    : _key(std::move(key)), _path(std::move(path)) {}

BrowserStorage::~BrowserStorage() {
    if (_listening == this) {
        _listening = nullptr;
        Settings::SetSaveHooks(nullptr, nullptr);
    }
}

void BrowserStorage::Restore() {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(_path).parent_path(), error);
    if (char* stored = LocalStorageRead(_key.c_str(), static_cast<int>(SettingsStore::MaxFileBytes))) {
        std::string text = stored;
        std::free(stored);
        std::string problem;
        if (IsSettings(text, problem)) {
            std::ofstream out(_path, std::ios::binary | std::ios::trunc);
            out << text;
            out.close();
            if (!out) Log::Error("BrowserStorage: cannot restore the settings into " + _path);
        } else {
            // Kept for inspection (unless even that is refused) and out of the way for good, so
            // the next visit stores again.
            bool kept = text.size() <= SettingsStore::MaxFileBytes &&
                        LocalStorageWrite((_key + ".corrupt").c_str(), text.c_str());
            LocalStorageRemove(_key.c_str());
            Log::Warning("BrowserStorage: the stored value of \"" + _key + "\" " + problem + "; " +
                         (kept ? "it was kept under \"" + _key + ".corrupt\"" : "it was removed") +
                         " and the settings start empty.");
        }
    }
    _listening = this;
    Settings::SetSaveHooks([this] { CopyIn(); }, [this] { CopyOut(); });
    ListenForOtherTabs(_key.c_str());
}

void BrowserStorage::CopyIn() {
    char* stored = LocalStorageRead(_key.c_str(), static_cast<int>(SettingsStore::MaxFileBytes));
    if (!stored) return; // nothing stored (or no storage): the page's file stands
    std::string text = stored;
    std::free(stored);
    std::string problem;
    if (!IsSettings(text, problem)) return; // this tab's save replaces it
    std::ofstream out(_path, std::ios::binary | std::ios::trunc);
    out << text;
}

void BrowserStorage::CopyOut() {
    std::string text;
    if (!ReadFile(_path, text)) return;
    if (LocalStorageWrite(_key.c_str(), text.c_str())) {
        _refusedSaid = false;
        return;
    }
    if (_refusedSaid) return;
    _refusedSaid = true;
    Log::Warning("BrowserStorage: the browser refused to store the settings (its storage may be full); "
                 "they last for this page only.");
}

void BrowserStorage::OtherTabChanged() {
    if (!_listening) return;
    _listening->CopyIn();
    Settings::Store().Refresh();
}

} // namespace Engine

extern "C" EMSCRIPTEN_KEEPALIVE void BrowserStorageOtherTabChanged() {
    Engine::BrowserStorage::OtherTabChanged();
}
