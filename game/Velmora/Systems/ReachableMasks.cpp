/*
 * Turns the runs of excluded texels in a chair's mask file into coverage masks and hands them out
 * by part. ExclusionFor climbs from a part to the object with the BuildingUnit, uses that object's
 * name to pick the file, and finds the mask by the part's path below it. TableOf decodes a chair's
 * file on the first request and keeps the result in a map shared by all callers, so chairs of the
 * same name share one table.
 */
#include "Velmora/Systems/ReachableMasks.h"

#include "Velmora/Model/ReachableMaskSet.h"
#include "Velmora/Presenter/BuildingUnit.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Assets.h"
#include "engine/services/Log.h"

#include <filesystem>
#include <map>
#include <vector>

namespace Velmora::Systems {

namespace {
using MaskTable = std::map<std::string, std::shared_ptr<const Engine::CoverageMask>>;

// Per chair: its parts' decoded masks; an empty table for a chair without a mask file.
std::map<std::string, MaskTable>& Cache() {
    static std::map<std::string, MaskTable> cache;
    return cache;
}

const MaskTable& TableOf(const std::string& chair) {
    auto found = Cache().find(chair);
    if (found != Cache().end()) return found->second;
    // The empty table enters the cache before the file is looked for, so a missing or unloadable
    // file is remembered as well and not tried again. The reference stays valid while other chairs
    // are added, because std::map does not move its elements.
    MaskTable& table = Cache()[chair];
    std::string path = ReachableMasks::FileOf(chair);
    std::error_code error;
    if (!std::filesystem::exists(Engine::Assets::FullPath(path), error)) return table;
    auto* set = Engine::Assets::Load<Model::ReachableMaskSet>(path);
    if (!set) return table;
    for (const Model::PartMask& part : set->parts) {
        std::string problem;
        Engine::CoverageMask mask = ReachableMasks::Decode(part, &problem);
        if (!problem.empty()) {
            Engine::Log::Warning("Velmora.Systems.ReachableMasks: " + path + ", part '" + part.path + "': " +
                                 problem + "; the part counts every texel.");
            continue;
        }
        // Callers share ownership of this one mask with the cache, hence const. A later part with
        // the same path replaces the earlier one.
        table[part.path] = std::make_shared<const Engine::CoverageMask>(std::move(mask));
    }
    return table;
}
} // namespace

std::string ReachableMasks::FileOf(const std::string& chair) {
    return std::string(Folder) + "/" + chair + ".json";
}

std::string ReachableMasks::PathBelow(const Engine::SceneObject& root, const Engine::SceneObject& object) {
    std::vector<const Engine::SceneObject*> chain;
    for (const Engine::SceneObject* at = &object; at && at != &root; at = at->Parent())
        chain.push_back(at);
    // The last object collected is the topmost one. If the climb ran out of parents without
    // meeting root, its parent is null and the path is empty; object being root itself leaves the
    // chain empty. For Seat/Leg below root the chain holds Leg, Seat and is read backwards.
    if (chain.empty() || chain.back()->Parent() != &root) return "";
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        path += (path.empty() ? "" : "/") + (*it)->Name();
    return path;
}

// All or nothing: one bad run discards the runs already set and returns a default mask. On success
// problem is left untouched, so the caller must pass in an empty string to tell the two apart.
Engine::CoverageMask ReachableMasks::Decode(const Model::PartMask& part, std::string* problem) {
    constexpr int MaxSide = 8192;
    // Checked before the mask is built, so a wrong size in the file cannot ask for a huge
    // allocation.
    if (part.width <= 0 || part.height <= 0 || part.width > MaxSide || part.height > MaxSide) {
        if (problem) *problem = "size " + std::to_string(part.width) + " x " + std::to_string(part.height) +
                                " is not 1 to 8192 a side";
        return {};
    }
    if (part.excluded.size() % 3 != 0) {
        if (problem) *problem = "excluded holds " + std::to_string(part.excluded.size()) +
                                " numbers, not triples of row, column and length";
        return {};
    }
    Engine::CoverageMask mask(part.width, part.height);
    for (size_t i = 0; i < part.excluded.size(); i += 3) {
        int row = part.excluded[i], column = part.excluded[i + 1], length = part.excluded[i + 2];
        // Comparing length with the width left after column avoids the sum column + length, which
        // could overflow. At width 8 and column 6, length 2 passes and 3 is refused.
        if (row < 0 || row >= part.height || column < 0 || length <= 0 || length > part.width - column) {
            if (problem) *problem = "run " + std::to_string(i / 3) + " (row " + std::to_string(row) + ", column " +
                                    std::to_string(column) + ", length " + std::to_string(length) +
                                    ") lies outside the texture";
            return {};
        }
        for (int x = column; x < column + length; ++x)
            mask.Set(x, row);
    }
    return mask;
}

// Null means nothing to exclude, whether there is no chair above the part, no mask file, no entry
// for the part, or an entry that failed to decode.
std::shared_ptr<const Engine::CoverageMask> ReachableMasks::ExclusionFor(const Engine::SceneObject& part) {
    const Engine::SceneObject* root = &part;
    while (root && !root->GetComponent<Presenter::BuildingUnit>())
        root = root->Parent();
    if (!root) return nullptr;
    const MaskTable& table = TableOf(root->Name());
    auto found = table.find(PathBelow(*root, part));
    return found == table.end() ? nullptr : found->second;
}

} // namespace Velmora::Systems
