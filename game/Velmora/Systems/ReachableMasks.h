#pragma once
// Finds the authored unreachable texels of a chair part (content/PaintMasks/<chair>.json, see
// ReachableMaskSet), decoded once per run. A chair without a mask file counts every texel its
// meshes cover, as before.
#include "Velmora/Model/PartMask.h"

#include "engine/paint/CoverageMask.h"

#include <memory>
#include <string>

namespace Engine {
class SceneObject;
}

namespace Velmora::Systems {

class ReachableMasks {
public:
    /// The mask files' folder under content/.
    static constexpr const char* Folder = "PaintMasks";

    /// The texels to leave out of the part's count, or null: part is a detail part's object below
    /// a chair (the object with the BuildingUnit).
    static std::shared_ptr<const Engine::CoverageMask> ExclusionFor(const Engine::SceneObject& part);
    /// The runs as a mask; problem says what is wrong with them (a run outside the texture).
    static Engine::CoverageMask Decode(const Model::PartMask& mask, std::string* problem = nullptr);
    /// The names from below root down to object, joined by '/'; empty when object is not below root.
    static std::string PathBelow(const Engine::SceneObject& root, const Engine::SceneObject& object);
    /// content/PaintMasks/<chair>.json.
    static std::string FileOf(const std::string& chair);
};

} // namespace Velmora::Systems
