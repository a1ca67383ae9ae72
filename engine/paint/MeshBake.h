#pragma once
// A mesh rasterised into its UV layout at one texture size: for every covered texel, the object-
// space surface point and normal under the texel, plus the coverage mask.
//
// Texel centres inside a triangle are claimed with a top-left fill rule on exact fixed-point edge
// functions, so triangles sharing an edge never leave a hole or claim a texel twice. Then every
// still-free texel whose square overlaps an island's border triangle is claimed too, with the
// closest surface point: islands grow by that one partial texel, so bilinear sampling at their rims
// never reads unpainted texels.
#include "engine/mesh/Mesh.h"
#include "engine/paint/CoverageMask.h"
#include "engine/paint/SurfacePointGrid.h"

#include <cstdint>
#include <memory>

namespace Engine {

class MeshBake {
public:
    static constexpr int MaxSize = 8192;

    MeshBake() = default;
    /// An unusable mesh (no UVs, bad indices) or size is logged and gives an empty bake.
    MeshBake(const Mesh& mesh, int width, int height);

    int Width() const { return _coverage.Width(); }
    int Height() const { return _coverage.Height(); }
    /// The mesh revision this was baked from (a shared bake also serves other meshes of the same content).
    uint64_t MeshRevision() const { return _meshRevision; }

    const CoverageMask& Coverage() const { return _coverage; }
    const SurfacePointGrid& Points() const { return _points; }
    size_t CoveredTexels() const { return _points.Size(); }
    /// Texel centres inside more than one triangle: overlapping UV islands (0 for a clean layout).
    size_t OverlappingTexels() const { return _overlapping; }

    /// Everything kept: point records, their grid and the coverage mask.
    size_t ByteSize() const { return _points.ByteSize() + _coverage.ByteSize(); }

private:
    CoverageMask _coverage;
    SurfacePointGrid _points;
    size_t _overlapping = 0;
    uint64_t _meshRevision = 0;
};

} // namespace Engine
