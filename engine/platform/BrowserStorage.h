#pragma once
// Keeps the settings file in the browser's local storage, so the stored level survives a reload
// and a closed tab, and two tabs of the game share it. The settings store works on a file in the
// page's in-memory file system as on the desktop; the copies between that file and local storage
// happen only when the store writes: before a save reads the file under its lock, the stored text
// is copied in (what another tab saved), and after the save the file is copied out. The storage
// event (another tab saved) copies the text in and refreshes the store, so both tabs show the
// same progress. Nothing is read or compared per frame.
//
// A stored value that does not read as a settings object of at most SettingsStore::MaxFileBytes
// (not JSON, null, a list, another program's text, too large) is kept under "<key>.corrupt", as the
// desktop keeps a corrupt file beside its settings, and the game starts fresh and stores again.
// A browser that refuses to store (a full quota, private modes) is reported once; the settings
// then last for the page.
#include <string>

namespace Engine {

class BrowserStorage {
public:
    /// key: the local storage key; path: the settings file in the in-memory file system.
    BrowserStorage(std::string key, std::string path);
    ~BrowserStorage();
    BrowserStorage(const BrowserStorage&) = delete;
    BrowserStorage& operator=(const BrowserStorage&) = delete;

    /// Writes the stored text (if it is settings) to the file, sets the store's save hooks and
    /// listens to other tabs. Call before the settings store opens the file.
    void Restore();
    /// Nothing to do: the copies happen when the store writes. Kept for the frame loop's caller.
    void Sync() {}

    const std::string& Path() const { return _path; }
    const std::string& Key() const { return _key; }

    /// Another tab changed the stored settings (called from the page's storage event).
    static void OtherTabChanged();

private:
    /// Local storage into the file, when it holds settings.
    void CopyIn();
    /// The file into local storage.
    void CopyOut();

    std::string _key;
    std::string _path;
    bool _refusedSaid = false;
    static BrowserStorage* _listening;
};

} // namespace Engine
