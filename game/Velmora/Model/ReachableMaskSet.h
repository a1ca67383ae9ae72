#pragma once
// One chair's unreachable texels, part by part: content/PaintMasks/<chair>.json, made by
// `velmora --bake-paint-masks` from the chair templates (run it again after changing a chair).
#include "Velmora/Model/PartMask.h"

#include "engine/data/Asset.h"

#include <string>
#include <vector>

namespace Velmora::Model {

class ReachableMaskSet : public Engine::Asset {
public:
    /// The chair template's root object name.
    std::string chair;
    std::vector<PartMask> parts;

    static void Describe(Engine::TypeBuilder<ReachableMaskSet>& type);
};

} // namespace Velmora::Model
