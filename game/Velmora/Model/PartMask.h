#pragma once
// The texels of one chair part that no spray can reach (buried in another part, or facing the
// floor), as runs of a row: excluded holds triples of row, first column and length. Written by
// the mask baker, read by ReachableMasks.
#include <string>
#include <vector>

namespace Engine {
template <class T>
class TypeBuilder;
}

namespace Velmora::Model {

struct PartMask {
    /// The part's object path below the chair's root ("Seats/SeatPad/Pad").
    std::string path;
    /// The part's paint texture size.
    int width = 0;
    int height = 0;
    std::vector<int> excluded;

    static void Describe(Engine::TypeBuilder<PartMask>& type);
};

} // namespace Velmora::Model
