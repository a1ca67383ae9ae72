/*
 * Loads content files into one process-wide store, keyed by normalized path, and hands out raw
 * pointers to assets the store owns. Load answers from the store when it can; otherwise it parses
 * the file and builds a template or a registered data asset, and a field that names another asset
 * calls Load again. An asset enters the store before its contents are read and is erased if
 * reading reports errors. Nothing here locks, so calls must not overlap across threads.
 */
#include "engine/data/Assets.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/data/Asset.h"
#include "engine/data/ContentReader.h"
#include "engine/data/Template.h"
#include "engine/services/Log.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Engine {

namespace {

struct Store {
    std::string root;
    bool rootChosen = false;
    // Keys are NormalizePath's output, so "a//b.json" and "./a/b.json" share one entry.
    std::map<std::string, std::unique_ptr<Asset>> assets;
    std::vector<std::string> loading; // paths being read now, to catch templates that contain themselves
};

Store& GetStore() {
    // Built on first call, so it is ready even for code that runs during static initialization.
    static Store store;
    return store;
}

// Tries the environment variable first, then each folder upwards from the executable, then upwards
// from the working directory. An executable in /a/build/bin tests /a/build/bin/content/game.json,
// then /a/build/content/game.json, then /a/content/game.json.
std::string FindDefaultRoot() {
    if (const char* env = std::getenv("VELMORA_CONTENT"); env && *env) return env;
    std::vector<fs::path> starts;
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (!error) starts.push_back(exe.parent_path());
    // On failure this is an empty path, which the loop below skips.
    starts.push_back(fs::current_path(error));
    for (const fs::path& start : starts) {
        for (fs::path dir = start; !dir.empty(); dir = dir.parent_path()) {
            if (fs::exists(dir / "content" / "game.json", error)) return (dir / "content").string();
            // The parent of "/" is "/" itself, so without this the climb would not end.
            if (dir == dir.parent_path()) break;
        }
    }
    return "content";
}

} // namespace

const std::string& Assets::ContentRoot() {
    Store& store = GetStore();
    if (!store.rootChosen) {
        store.root = FindDefaultRoot();
        store.rootChosen = true;
    }
    return store.root;
}

void Assets::SetContentRoot(std::string root) {
    Store& store = GetStore();
    // The same relative path names another file under another root, so kept assets go, and
    // pointers to them with them. Setting the same root again keeps them.
    if (store.root != root) store.assets.clear();
    store.root = std::move(root);
    store.rootChosen = true;
}

std::string Assets::FullPath(const std::string& contentPath) {
    return (fs::path(ContentRoot()) / contentPath).string();
}

// Works on the text alone, so the file need not exist. "Resources//Config/./Misc.json" becomes
// "Resources/Config/Misc.json"; on failure only error is written.
bool Assets::NormalizePath(std::string_view path, std::string& normalized, std::string& error) {
    if (path.empty()) {
        error = "the path is empty";
        return false;
    }
    if (path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find(':') != std::string_view::npos) {
        error = "\"" + std::string(path) +
                "\" must be a relative path inside the content folder, with '/' between folders";
        return false;
    }
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Refused wherever it stands, even in "a/../b", which would end up inside the folder.
        if (part == "..") {
            error = "\"" + std::string(path) + "\" leaves the content folder";
            return false;
        }
        if (!part.empty() && part != ".") parts.push_back(part);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // Reached by paths such as "." or "./", whose parts were all dropped.
    if (parts.empty()) {
        error = "the path is empty";
        return false;
    }
    normalized.clear();
    for (std::string_view part : parts) {
        if (!normalized.empty()) normalized += '/';
        normalized += part;
    }
    return true;
}

// Returns null on failure. With errorsOut the messages are appended there and not logged, so an
// outer load can report them as its own; without it they go to the log.
Asset* Assets::Load(const std::string& rawPath, std::vector<std::string>* errorsOut) {
    Store& store = GetStore();
    std::vector<std::string> errors;
    auto finish = [&](Asset* result) -> Asset* {
        if (errorsOut) {
            errorsOut->insert(errorsOut->end(), errors.begin(), errors.end());
        } else {
            for (const std::string& error : errors)
                Log::Error(error);
        }
        return result;
    };

    std::string path, problem;
    if (!NormalizePath(rawPath, path, problem)) {
        errors.push_back("Asset: " + problem);
        return finish(nullptr);
    }
    // Also finds an asset that an outer call is still reading, which is what ends a circle of
    // references. Such an asset may not be filled in yet.
    if (auto it = store.assets.find(path); it != store.assets.end()) return it->second.get();

    if (store.loading.size() >= ContentReader::MaxHierarchyDepth) {
        // Each file in the chain is a level of recursion; a long chain would end the stack.
        errors.push_back(path + ": assets and templates refer onwards more than " +
                         std::to_string(ContentReader::MaxHierarchyDepth) + " files deep, starting at " +
                         store.loading.front());
        return finish(nullptr);
    }
    Json document = ContentReader::ParseFile(FullPath(path), path, errors);
    if (!errors.empty()) return finish(nullptr);
    if (!document.is_object() || !document.contains("type") || !document["type"].is_string()) {
        errors.push_back(path + ": an asset file needs a \"type\" (\"template\" or an asset type)");
        return finish(nullptr);
    }
    std::string typeName = document["type"].get<std::string>();
    std::string stem = fs::path(path).stem().string();
    // Each return below must pop this again, or the depth count and LoadingChain would be wrong
    // for later loads.
    store.loading.push_back(path);

    if (typeName == "template") {
        // Kept (still empty) while it is read, so assets it refers to can refer back to it.
        auto asset = std::make_unique<Template>();
        asset->_name = stem;
        asset->_path = path;
        Template* raw = asset.get();
        store.assets.emplace(path, std::move(asset));
        ContentReader::Result result = ContentReader::ReadObjects(document, path);
        errors.insert(errors.end(), result.errors.begin(), result.errors.end());
        // Counted only after a clean read, so a broken file doesn't also get a misleading message
        // about its roots.
        if (errors.empty() && result.roots.size() != 1) {
            errors.push_back(path + ": a template has exactly one root object; this one has " +
                             std::to_string(result.roots.size()));
        }
        store.loading.pop_back();
        if (!errors.empty()) {
            store.assets.erase(path);
            return finish(nullptr);
        }
        raw->SetRoot(std::move(result.roots.front()));
        return finish(raw);
    }

    const TypeInfo* type = TypeRegistry::FindByName(typeName);
    const TypeInfo* assetBase = TypeRegistry::Find(typeid(Asset));
    // Only concrete types derived from Asset pass. Template is refused under its type name because
    // the branch above is what fills its root.
    if (!type || !assetBase || !type->IsA(*assetBase) || !type->create || type->type == typeid(Template)) {
        store.loading.pop_back();
        errors.push_back(path + ": unknown asset type \"" + typeName + "\"" +
                         (typeName == "scene" ? " (a scene is loaded by name, not as an asset)" : ""));
        return finish(nullptr);
    }
    std::unique_ptr<Object> created = type->create();
    // Ownership passes from the Object pointer to the Asset pointer; the IsA check above is what
    // the cast relies on.
    std::unique_ptr<Asset> asset(dynamic_cast<Asset*>(created.release()));
    asset->_name = document.contains("name") && document["name"].is_string()
                       ? document["name"].get<std::string>()
                       : stem;
    asset->_path = path;
    Asset* raw = asset.get();
    // Kept before its fields are read, so assets that refer to each other resolve.
    store.assets.emplace(path, std::move(asset));
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "type" && it.key() != "name" && it.key() != "fields") {
            errors.push_back(path + ": unknown key \"" + it.key() + "\"");
        }
    }
    if (document.contains("fields")) {
        ReadContext context;
        context.file = path;
        context.errors = &errors;
        // The callback has a single string for its error, so the nested load's messages are joined
        // with "; ".
        context.loadAsset = [](const std::string& assetPath, std::string& error) -> Object* {
            std::vector<std::string> nested;
            Asset* found = Assets::Load(assetPath, &nested);
            for (const std::string& e : nested)
                error += (error.empty() ? "" : "; ") + e;
            return found;
        };
        // The cast to Object* must come before void*, because the field readers turn the void*
        // back into an Object* first.
        ReadRecord(*type, static_cast<void*>(static_cast<Object*>(raw)), document["fields"], context);
    }
    store.loading.pop_back();
    if (!errors.empty()) {
        store.assets.erase(path);
        return finish(nullptr);
    }
    return finish(raw);
}

// A missing folder gives an empty list without a message. Files that fail to load are logged by
// Load and left out.
std::vector<Asset*> Assets::LoadFolder(const std::string& folder) {
    std::vector<Asset*> assets;
    std::string normalized, problem;
    if (!NormalizePath(folder, normalized, problem)) {
        Log::Error("Asset: " + problem);
        return assets;
    }
    fs::path base = fs::path(ContentRoot());
    fs::path dir = base / normalized;
    std::error_code error;
    if (!fs::is_directory(dir, error)) return assets;
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(dir, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file() && it->path().extension() == ".json") {
            // Made relative to the content root, not to the folder, because that is the form Load
            // takes.
            files.push_back(fs::relative(it->path(), base, error).generic_string());
        }
    }
    // Directory iteration has no specified order; sorting makes load and result order repeatable.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        if (Asset* asset = Load(file)) assets.push_back(asset);
    }
    return assets;
}

// Destroys the assets, so pointers handed out earlier end here. The chosen root stays.
void Assets::Clear() {
    GetStore().assets.clear();
}

// Outermost file first, as in "a.json -> b.json"; empty when nothing is being read.
std::string Assets::LoadingChain() {
    std::string chain;
    for (const std::string& path : GetStore().loading)
        chain += (chain.empty() ? "" : " -> ") + path;
    return chain;
}

size_t Assets::Count() {
    return GetStore().assets.size();
}

} // namespace Engine
