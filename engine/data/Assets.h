#pragma once
// The asset store. Assets are JSON files under the content folder, loaded once on first use and
// kept for the whole run, identified by their path relative to that folder
// ("Resources/Config/Misc.json"). A file is either a template ({"type": "template", "objects":
// [...]}) or a data asset of a registered type ({"type": "MiscConfigDataSO", "fields": {...}}).
// A file with any error is refused whole: nothing of it is kept.
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Asset;

class Assets {
public:
    /// The content folder; by default $VELMORA_CONTENT, else the nearest "content" folder with a
    /// game.json above the executable or the working directory.
    static const std::string& ContentRoot();
    static void SetContentRoot(std::string root);
    /// Full file path of a content path.
    static std::string FullPath(const std::string& contentPath);

    /// The asset at path, loading it on first use. A template that is still being read is returned
    /// empty (its Root() is null): a reference to it resolves, an instance of it is a cycle. On failure
    /// returns null and either logs the errors or, when errors is given, appends them there.
    static Asset* Load(const std::string& path, std::vector<std::string>* errors = nullptr);
    template <class T>
    static T* Load(const std::string& path, std::vector<std::string>* errors = nullptr) {
        return dynamic_cast<T*>(Load(path, errors));
    }
    /// Every asset in the folder (and below it), in file-name order; files that fail are logged.
    static std::vector<Asset*> LoadFolder(const std::string& folder);

    /// A clean relative path inside the content folder, or false with the reason.
    static bool NormalizePath(std::string_view path, std::string& normalized, std::string& error);
    /// The files being read right now, outermost first ("a.json -> b.json"), for cycle messages.
    static std::string LoadingChain();
    /// Forgets every asset (tests; a run keeps its assets).
    static void Clear();
    static size_t Count();
};

/// Assets of a type in content/Resources/<folder>/, subtypes included, in file-name order.
class Resources {
public:
    template <class T>
    static std::vector<T*> LoadAll(const std::string& folder) {
        std::vector<T*> matches;
        for (Asset* asset : Assets::LoadFolder("Resources/" + folder)) {
            if (T* match = dynamic_cast<T*>(asset)) matches.push_back(match);
        }
        return matches;
    }
};

} // namespace Engine
