#include "engine/platform/BrowserStorage.h"

#include "engine/services/Log.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Engine {

namespace {

// Local storage can be missing or refuse (private modes, a full quota): the game then plays on
// with settings kept for this page only.
// JavaScript: clang-format would take it for C++.
// clang-format off
EM_JS(char*, LocalStorageRead, (const char* key), {
    try {
        const value = window.localStorage.getItem(UTF8ToString(key));
        if (value === null) return 0;
        const size = lengthBytesUTF8(value) + 1;
        const text = _malloc(size);
        stringToUTF8(value, text, size);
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
// clang-format on

bool ReadFile(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

BrowserStorage::BrowserStorage(std::string key, std::string path)
    : _key(std::move(key)), _path(std::move(path)) {}

void BrowserStorage::Restore() {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(_path).parent_path(), error);
    char* stored = LocalStorageRead(_key.c_str());
    _restored = true;
    if (!stored) return;
    _lastStored = stored;
    std::free(stored);
    std::ofstream out(_path, std::ios::binary | std::ios::trunc);
    out << _lastStored;
    if (!out) Log::Error("BrowserStorage: cannot restore the settings into " + _path);
}

void BrowserStorage::Sync() {
    if (!_restored) return;
    namespace fs = std::filesystem;
    std::string text;
    bool exists = ReadFile(_path, text);
    if (!exists && !_lastStored.empty()) {
        // Moved aside as corrupt and not written again yet: the next visit starts empty too.
        LocalStorageRemove(_key.c_str());
        _lastStored.clear();
    } else if (exists && text != _lastStored) {
        if (LocalStorageWrite(_key.c_str(), text.c_str()))
            _lastStored = text;
        else
            Log::Warning(
                "BrowserStorage: the browser refused to store the settings; they last for this page only.");
    }
    // The store moves a corrupt file aside to "<file>.corrupt-<time>": keep the newest such text.
    std::error_code error;
    fs::path file(_path);
    for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path(), error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(file.filename().string() + ".corrupt-", 0) != 0) continue;
        std::string aside;
        if (ReadFile(entry.path(), aside)) LocalStorageWrite((_key + ".corrupt").c_str(), aside.c_str());
        fs::remove(entry.path(), error);
    }
}

} // namespace Engine
