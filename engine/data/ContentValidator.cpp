/*
 * Walks the content folder, collects its .json and .png files, tries to read them and gathers
 * whatever goes wrong as lines of text. Scenes are parsed into live objects, other JSON files are
 * loaded as assets, and what loads is recorded in a Context. The rules stored by AddRule run last
 * over that Context, so a rule has to be added before ValidateAll is called to take part. The
 * scene list and the scene files are compared in both directions.
 */
#include "engine/data/ContentValidator.h"

#include "engine/core/Scene.h"
#include "engine/data/Assets.h"
#include "engine/data/ContentReader.h"
#include "engine/data/SceneCatalog.h"
#include "engine/data/Template.h"
#include "engine/render/PixelBuffer.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace Engine {

namespace {

// Created on the first call, so AddRule also works from static initialisers in other source files,
// whatever order those run in.
std::vector<ContentValidator::Rule>& Rules() {
    static std::vector<ContentValidator::Rule> rules;
    return rules;
}

} // namespace

void ContentValidator::AddRule(Rule rule) {
    Rules().push_back(std::move(rule));
}

std::vector<std::string> ContentValidator::ValidateAll() {
    std::vector<std::string> problems;
    SceneCatalog catalog;
    catalog.Load(&problems);

    fs::path root(Assets::ContentRoot());
    std::vector<std::string> files, images;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file() && it->path().extension() == ".json") {
            files.push_back(fs::relative(it->path(), root, error).generic_string());
        } else if (it->is_regular_file() && it->path().extension() == ".png") {
            images.push_back(fs::relative(it->path(), root, error).generic_string());
        }
    }
    // There is no early return here: files found before the listing broke off are still checked.
    if (error)
        problems.push_back(Assets::ContentRoot() + ": cannot list the content folder: " + error.message());
    // Directory iteration has no fixed order. Sorting makes the report repeatable and puts
    // context.files in path order.
    std::sort(files.begin(), files.end());

    Context context{catalog, {}};
    // Owns the scene objects, because context.files holds only bare pointers to them. It has to
    // live until the rules have run.
    std::vector<std::unique_ptr<SceneObject>> sceneObjects;
    for (const std::string& file : files) {
        if (file == "game.json") continue;
        // Paths were stored with forward slashes, so this prefix test works on every platform. The
        // stem alone names the scene: "scenes/a/Level1.json" becomes "Level1".
        if (file.rfind("scenes/", 0) == 0) {
            std::string name = fs::path(file).stem().string();
            if (!catalog.Contains(name)) {
                problems.push_back(file + ": the scene \"" + name +
                                   "\" is not listed in game.json, so it can never load");
            }
            nlohmann::json document = ContentReader::ParseFile(Assets::FullPath(file), file, problems);
            if (!document.is_null()) {
                ContentReader::Result result = ContentReader::ReadObjects(document, file);
                problems.insert(problems.end(), result.errors.begin(), result.errors.end());
                if (result.Ok()) {
                    File read{file, {}, nullptr};
                    for (std::unique_ptr<SceneObject>& root : result.roots) {
                        read.roots.push_back(root.get());
                        sceneObjects.push_back(std::move(root));
                    }
                    context.files.push_back(std::move(read));
                }
            }
            continue;
        }
        if (const Asset* asset = Assets::Load(file, &problems)) {
            File read{file, {}, asset};
            if (const auto* tmpl = dynamic_cast<const Template*>(asset); tmpl && tmpl->Root())
                read.roots.push_back(tmpl->Root());
            context.files.push_back(std::move(read));
        }
    }
    std::sort(images.begin(), images.end());
    for (const std::string& image : images) {
        std::string problem = PixelBuffer::CheckPng(Assets::FullPath(image));
        if (!problem.empty()) problems.push_back(image + ": not a readable picture: " + problem);
    }
    for (const std::string& name : catalog.Scenes()) {
        if (!fs::exists(root / SceneCatalog::ScenePath(name), error)) {
            problems.push_back("game.json: the scene \"" + name + "\" has no file " +
                               SceneCatalog::ScenePath(name));
        }
    }
    for (const Rule& rule : Rules())
        rule(context, problems);
    return problems;
}

} // namespace Engine
