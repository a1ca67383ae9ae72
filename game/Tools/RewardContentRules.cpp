/*
 * Adds two rules to the content validator during static initialisation. Each looks through the
 * context's files for the configuration asset it knows and appends one line per finding to the
 * caller's problem list, so a single run can report many. The reward rule checks the values of the
 * first reward configuration, then uses its colours to judge the swatches of every file and the
 * catalog to judge its journey. The mask rule passes the first chair configuration on to
 * PaintMaskBaker. Neither rule depends on the other's result.
 */
#include "Tools/RewardContentRules.h"

#include "Tools/PaintMaskBaker.h"
#include "Velmora/Model/BuildingUnitConfigDataSO.h"
#include "Velmora/Model/RewardConfigDataSO.h"
#include "Velmora/Presenter/GUI/SprayListItem.h"
#include "Velmora/Systems/PaintScore.h"

#include "engine/core/SceneObject.h"
#include "engine/data/SceneCatalog.h"
#include "engine/paint/ChangeCounter.h"

#include <cstdio>
#include <set>

namespace Tools {

namespace {

// The constant exists for its initialiser: running the lambda is what adds the rules, so nothing
// has to call into this file.
const bool Registered = [] {
    Engine::ContentValidator::AddRule(&RewardContentRules::CheckConfig);
    Engine::ContentValidator::AddRule(&RewardContentRules::CheckPaintMasks);
    return true;
}();

// %g drops trailing zeros, so 1.5 reads "1.5" where std::to_string would give "1.500000".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

void RewardContentRules::CheckConfig(const Engine::ContentValidator::Context& context,
                                     std::vector<std::string>& problems) {
    const Velmora::Model::RewardConfigDataSO* found = nullptr;
    std::string path;
    int count = 0;
    for (const Engine::ContentValidator::File& file : context.files) {
        if (auto* config = dynamic_cast<const Velmora::Model::RewardConfigDataSO*>(file.asset)) {
            ++count;
            // The first match is kept while counting goes on, so the message below can give the
            // total.
            if (!found) {
                found = config;
                path = file.path;
            }
        }
    }
    // Past this return found is set, which the dereference below relies on.
    if (count == 0) return; // content without the reward loop (a test's folder): nothing to check
    if (count > 1) problems.push_back("Resources/Config: " + std::to_string(count) +
                                      " reward configurations; the game reads only the first (" + path + ")");
    const Velmora::Model::RewardConfigData& data = found->Data();
    auto share = [&](const char* field, float value) {
        // Written as a negated range test so that NaN, which fails both comparisons, is reported
        // too.
        if (!(value >= 0.0f && value <= 1.0f))
            problems.push_back(path + ": field \"" + field + "\" is " + Number(value) + ", not a share from 0 to 1");
    };
    share("coverageForSecondStar", data.coverageForSecondStar);
    share("wishShareForThirdStar", data.wishShareForThirdStar);
    share("perfectPassRatio", data.perfectPassRatio);
    if (data.fee < 0) problems.push_back(path + ": field \"fee\" is negative");
    // The index is the star count, so 0 to 3 stars need exactly four entries.
    if (data.tipByStars.size() != 4)
        problems.push_back(path + ": field \"tipByStars\" has " + std::to_string(data.tipByStars.size()) +
                           " entries, not one for each of 0, 1, 2 and 3 stars");
    // Runs over the entries really present, so a list of the wrong length still has its signs
    // checked.
    for (size_t i = 0; i < data.tipByStars.size(); ++i) {
        if (data.tipByStars[i] < 0)
            problems.push_back(path + ": field \"tipByStars\" [" + std::to_string(i) + "] is negative");
    }
    if (data.wishFormat.find("{0}") == std::string::npos)
        problems.push_back(path + ": field \"wishFormat\" has no {0} for the colour's name");

    if (data.colours.size() > 32)
        problems.push_back(path + ": field \"colours\" lists " + std::to_string(data.colours.size()) +
                           " colours; the unlocks are stored as the bits of one 32-bit integer, so at most 32");
    std::set<std::string> names;
    for (size_t i = 0; i < data.colours.size(); ++i) {
        const Velmora::Model::PaintColour& colour = data.colours[i];
        std::string where = path + ": field \"colours\" [" + std::to_string(i) + "]";
        if (colour.name.empty()) problems.push_back(where + " has no name");
        // insert reports false for a name already in the set, so the later entry is the one named:
        // Red, Blue, Red gives a problem at [2]. A second empty name is reported both as missing
        // and as repeated.
        if (!names.insert(colour.name).second) problems.push_back(where + " repeats the name \"" + colour.name + "\"");
        if (colour.cost < 0) problems.push_back(where + " has a negative cost");
        if (!Velmora::Systems::PaintScore::Differs(colour.color, Engine::Color::White(),
                                                   Engine::ChangeCounter::DefaultTolerance))
            problems.push_back(where + " (\"" + colour.name +
                               "\") lies within the paint counter's tolerance of white, so spraying it never counts");
    }
    // Every swatch a level offers needs a name, or its wish could not be said.
    std::set<std::string> reported;
    for (const Engine::ContentValidator::File& file : context.files) {
        for (const Engine::SceneObject* root : file.roots) {
            for (auto* swatch : root->GetComponentsInChildren<Velmora::Presenter::GUI::SprayListItem>(true)) {
                if (Velmora::Systems::PaintScore::NameOf(data, swatch->color)) continue;
                std::string at = swatch->GetSceneObject().Path();
                // The key is the object path without the file, so swatches that share a path give
                // one problem, under the first file where it occurs.
                if (!reported.insert(at).second) continue;
                problems.push_back(file.path + ": swatch " + at + ": its colour is none of the reward "
                                   "configuration's colours, so a customer cannot wish for it by name");
            }
        }
    }
    for (size_t i = 0; i < data.journey.size(); ++i) {
        const Velmora::Model::JourneyStop& stop = data.journey[i];
        std::string where = path + ": field \"journey\" [" + std::to_string(i) + "]";
        if (!context.catalog.Contains(stop.scene))
            problems.push_back(where + " names the scene \"" + stop.scene + "\", which game.json does not list");
        if (stop.room.empty()) problems.push_back(where + " has no room name");
    }
}

void RewardContentRules::CheckPaintMasks(const Engine::ContentValidator::Context& context,
                                         std::vector<std::string>& problems) {
    for (const Engine::ContentValidator::File& file : context.files) {
        // The cast gives null for other asset types and for a null asset, so those files are
        // passed over; with no chair configuration at all, nothing is reported.
        if (auto* chairs = dynamic_cast<const Velmora::Model::BuildingUnitConfigDataSO*>(file.asset)) {
            PaintMaskBaker::CheckMaskFiles(chairs->Data(), problems);
            return;
        }
    }
}

} // namespace Tools
