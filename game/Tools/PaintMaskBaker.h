#pragma once
// Works out, from the chair templates' own geometry, which texels of each detail part no spray can
// reach, and writes them as content (content/PaintMasks/<chair>.json) for the paint counters to
// leave out. A texel is unreachable when its surface point lies inside another part that can stand
// on the chair at the same time (any part but those of the other details of its own group), or
// when its surface faces the floor (the spray comes from the view, above and around the chair).
// Run again after a chair's shapes change: `velmora --bake-paint-masks`.
#include "Velmora/Model/PartMask.h"

#include <string>
#include <vector>

namespace Engine {
class SceneObject;
}
namespace Velmora::Model {
struct BuildingUnitConfigData;
}

namespace Tools {

class PaintMaskBaker {
public:
    /// A surface whose normal's up component is below this faces the floor.
    static constexpr float FloorFacingUp = -0.5f;
    /// A point counts as buried only this far (in the other part's units) inside it: surfaces that
    /// merely touch stay reachable.
    static constexpr float BuriedDepth = 0.002f;

    struct PartReport {
        Velmora::Model::PartMask mask;
        size_t covered = 0;  // texels the part's mesh covers
        size_t buried = 0;   // of those, inside another part
        size_t facingFloor = 0;
    };
    struct ChairReport {
        std::string chair;
        std::vector<PartReport> parts;
    };

    /// The masks of every detail part below chairRoot (a chair template's root).
    static ChairReport Bake(const Engine::SceneObject& chairRoot);
    /// The file's text for a chair: one part a line.
    static std::string FileText(const ChairReport& chair);
    /// Bakes every chair of the chair configuration into content/PaintMasks/; prints one line per
    /// part. False (with the reason on stderr) when a chair or a file fails.
    static bool BakeShippedContent();
    /// What --validate-content checks: every chair's mask file names each of its detail parts
    /// exactly once, with the part's texture size and runs inside it.
    static void CheckMaskFiles(const Velmora::Model::BuildingUnitConfigData& chairs, std::vector<std::string>& problems);
};

} // namespace Tools
