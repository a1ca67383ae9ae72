/*
 * Adds three checks to the content validator while the program's globals are initialised; each
 * walks the context's files and appends one line of text per finding to the shared problem list. A
 * file that holds an asset is handled as a template, one without as a scene. The swatch and shop
 * checks pass over the templates before the scenes and remember what they have reported, so a
 * finding goes to the template where it is authored. The shop check takes the groups of chairs and
 * tabs from BalanceCheck, so it judges the shop by the same reading as the balance check.
 */
#include "Tools/ContentRules.h"

#include "Template/LevelLoader.h"
#include "Tools/BalanceCheck.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/GUI/CustomizationGUIPresenter.h"
#include "Velmora/Presenter/GUI/SprayListItem.h"

#include "engine/core/SceneObject.h"
#include "engine/data/EnumInfo.h"
#include "engine/data/SceneCatalog.h"
#include "engine/paint/ChangeCounter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace Tools {

namespace {

// %g prints six significant digits. The result is also part of the key that tells swatches apart
// in CheckSwatches, so two colours that print alike count as one colour there.
std::string Rgb(const Engine::Color& color) {
    char text[64];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", color.r, color.g, color.b);
    return text;
}

// Nothing reads this constant; it exists for the side effect of its initialiser. The rules
// therefore run only in a program that links this object file in.
const bool Registered = [] {
    Engine::ContentValidator::AddRule(&ContentRules::CheckSwatches);
    Engine::ContentValidator::AddRule(&ContentRules::CheckLevelLists);
    Engine::ContentValidator::AddRule(&ContentRules::CheckShopGroups);
    return true;
}();

} // namespace

// Reports a swatch when its colour is too near the counter's reference for a painted texel to
// count as changed. The reference and tolerance here must stay those the counters really use, or
// the check passes swatches that do nothing.
void ContentRules::CheckSwatches(const Engine::ContentValidator::Context& context,
                                 std::vector<std::string>& problems) {
    // A detail part leaves its counter at the counter's own reference colour and tolerance.
    const Engine::Color reference = Engine::Color::White();
    const float tolerance = Engine::ChangeCounter::DefaultTolerance;
    // A scene that instances a template carries its swatches too: report each swatch where it is
    // authored, the template, and a scene only for swatches of its own.
    std::set<std::string> reported;
    // The order matters: the template's swatch must enter the reported set first, so that an equal
    // path and colour met later in a scene is dropped.
    for (bool templates : {true, false}) {
        for (const Engine::ContentValidator::File& file : context.files) {
            if ((file.asset != nullptr) != templates) continue;
            for (const Engine::SceneObject* root : file.roots) {
                for (auto* swatch :
                     root->GetComponentsInChildren<Velmora::Presenter::GUI::SprayListItem>(true)) {
                    const Engine::Color& color = swatch->color;
                    // Compared as the paint texture stores it, in bytes, as the counter reads it.
                    auto byte = [](float c) {
                        // Clamping comes before rounding, so a channel of 1.2 counts as 255, like
                        // 1.0; a channel of 0.5 gives 127.5 and rounds to 128.
                        return static_cast<float>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
                    };
                    // The largest difference of the three channels decides, so one channel far
                    // enough from the reference is enough. Against white, (1, 1, 0.5) differs by
                    // 255 - 128 = 127, although red and green match.
                    float difference = std::max({std::fabs(byte(color.r) - byte(reference.r)),
                                                 std::fabs(byte(color.g) - byte(reference.g)),
                                                 std::fabs(byte(color.b) - byte(reference.b))});
                    // The tolerance is a fraction of the channel range, hence the factor 255. With
                    // a tolerance of 0.1 the limit would be 25.5: a difference of 25 is reported
                    // and one of 26 passes.
                    if (difference > tolerance * 255.0f) continue;
                    std::string path = swatch->GetSceneObject().Path();
                    // Path and colour form the key together, so a scene that gives a swatch at the
                    // same path another bad colour still gets its own report.
                    if (!reported.insert(path + Rgb(color)).second) continue;
                    char limit[32];
                    std::snprintf(limit, sizeof limit, "%g", tolerance);
                    problems.push_back(file.path + ": swatch " + path + ", field \"color\": " + Rgb(color) +
                                       " lies within the paint counter's tolerance " + limit +
                                       " of its reference colour " + Rgb(reference) +
                                       ", so spraying it never moves the progress bar");
                }
            }
        }
    }
}

void ContentRules::CheckLevelLists(const Engine::ContentValidator::Context& context,
                                   std::vector<std::string>& problems) {
    for (const Engine::ContentValidator::File& file : context.files) {
        // The cast of a null asset gives null, so scene files drop out here together with the
        // assets of other types.
        const auto* list = dynamic_cast<const LevelLoader*>(file.asset);
        if (!list) continue;
        // The loop below has nothing to go through for an empty list, so this case needs its own
        // report.
        if (list->NameScene.empty())
            problems.push_back(file.path + ": field \"NameScene\" lists no scene, so no level can load");
        for (size_t i = 0; i < list->NameScene.size(); ++i) {
            const std::string& name = list->NameScene[i];
            if (context.catalog.Contains(name)) continue;
            problems.push_back(file.path + ": field \"NameScene\" [" + std::to_string(i) +
                               "] names the scene \"" + name +
                               "\", which game.json does not list, so that level cannot load");
        }
    }
}

// Compares each shop screen with each chair template in both directions: groups the chair has but
// no tab sells, and tabs for which the chair has no detail.
void ContentRules::CheckShopGroups(const Engine::ContentValidator::Context& context,
                                   std::vector<std::string>& problems) {
    using Velmora::Model::DetailGroup;
    auto names = [](const std::vector<DetailGroup>& groups) {
        std::string text;
        for (DetailGroup group : groups)
            text += (text.empty() ? "" : ", ") + Engine::EnumInfo<DetailGroup>::Name(group);
        return text;
    };
    // Filled completely before any shop is looked at, because a chair's file may come after the
    // shop's in the context.
    std::vector<std::pair<std::string, std::vector<DetailGroup>>> chairs;
    for (const Engine::ContentValidator::File& file : context.files) {
        if (!file.asset) continue; // chairs are templates
        for (const Engine::SceneObject* root : file.roots) {
            if (const auto* chair = root->GetComponent<Velmora::Presenter::BuildingUnit>())
                chairs.emplace_back(file.path, BalanceCheck::GroupsOf(*chair));
        }
    }
    // A scene that instances the screens carries their shop too: report where it is authored.
    std::set<std::string> reported;
    for (bool templates : {true, false}) {
        for (const Engine::ContentValidator::File& file : context.files) {
            if ((file.asset != nullptr) != templates) continue;
            for (const Engine::SceneObject* root : file.roots) {
                if (root->GetComponentsInChildren<Velmora::Presenter::GUI::CustomizationGUIPresenter>(true)
                        .empty())
                    continue;
                BalanceCheck::Layout layout = BalanceCheck::LayoutOf(*root);
                std::vector<std::string> found = layout.problems;
                // With tabs A and B and a chair of groups A, B and C, C is unsold and the message
                // says the win counts 2 groups, not 3. With tabs A, B and C and a chair of A and
                // B, the tab for C is empty.
                for (const auto& [chairPath, groups] : chairs) {
                    std::vector<DetailGroup> unsold, empty;
                    for (DetailGroup group : groups)
                        if (std::find(layout.groups.begin(), layout.groups.end(), group) ==
                            layout.groups.end())
                            unsold.push_back(group);
                    for (DetailGroup group : layout.groups)
                        if (std::find(groups.begin(), groups.end(), group) == groups.end())
                            empty.push_back(group);
                    if (!unsold.empty())
                        found.push_back("the shop has no tab for the group(s) " + names(unsold) + " of " +
                                        chairPath +
                                        ": those details can never be bought, and the win counts " +
                                        std::to_string(layout.groups.size()) + " groups, not " +
                                        std::to_string(groups.size()));
                    if (!empty.empty())
                        found.push_back("the shop's tab(s) for " + names(empty) + " sell nothing of " +
                                        chairPath);
                }
                for (const std::string& problem : found) {
                    // The key is the text without the file's path, so the same finding in several
                    // files is listed once, under the first of them.
                    if (reported.insert(problem).second) problems.push_back(file.path + ": " + problem);
                }
            }
        }
    }
}

} // namespace Tools
