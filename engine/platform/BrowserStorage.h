#pragma once
// Keeps the settings file in the browser's local storage, so the stored level survives a reload
// and a closed tab. The settings store works on a file in the page's in-memory file system as on
// the desktop; Restore puts the stored text there before the store opens it, and Sync copies the
// file back whenever it changed (the platform calls it after every frame, and the store writes
// after each change, so nothing a frame stored is lost when the tab closes). A file the store
// found corrupt and moved aside is kept in local storage under its own key, as the desktop keeps
// it next to the settings.
#include <string>

namespace Engine {

class BrowserStorage {
public:
    /// key: the local storage key; path: the settings file in the in-memory file system.
    BrowserStorage(std::string key, std::string path);

    /// Writes the stored text (if any) to the file. Call before the settings store opens it.
    void Restore();
    /// Copies the file to local storage when it changed, and keeps files moved aside.
    void Sync();

    const std::string& Path() const { return _path; }
    const std::string& Key() const { return _key; }

private:
    std::string _key;
    std::string _path;
    std::string _lastStored;
    bool _restored = false;
};

} // namespace Engine
