#pragma once
// Baked surface points (one per covered texel) bucketed in a uniform grid over their bounds, so a
// box query costs the cells and points near the box, not the whole texture.
//
// A record is 14 bytes: the point as three 16-bit offsets inside its cell (the cell is at most a
// few texels wide, so the error is far below a texel), the normal octahedral-encoded in 2 x 16 bits
// (under 0.01 degrees off) and the texel's column and row (16 bits each, so a brush bounds what it
// paints without dividing by the width). Records are stored cell by cell.
#include "engine/math/Vector.h"
#include "engine/mesh/MeshBounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Engine {

struct SurfaceSample {
    uint32_t texel = 0;
    Vector3 point{0.0f};
    Vector3 normal{0.0f, 1.0f, 0.0f};
};

class SurfacePointGrid {
public:
    static constexpr size_t BytesPerRecord = 3 * sizeof(uint16_t) + 2 * sizeof(uint32_t);

    SurfacePointGrid() = default;
    /// width is the texture's, which splits texel indices into columns and rows (at most 65536 of
    /// each); the default keeps any index whole.
    explicit SurfacePointGrid(const std::vector<SurfaceSample>& samples, uint32_t width = 1u << 16);

    size_t Size() const { return _texels.size(); }
    bool IsEmpty() const { return _texels.empty(); }
    uint32_t Texel(size_t record) const {
        return (_texels[record] >> 16) * _width + (_texels[record] & 0xffffu);
    }
    Vector3 Normal(size_t record) const;
    /// Finds the record's cell by bisection; ForEach and ForEachInBox decode points for free.
    Vector3 Point(size_t record) const;

    /// Bounds of the stored points.
    const MeshBounds& Bounds() const { return _bounds; }
    float CellSize() const { return _cellSize; }
    std::array<int, 3> Dimensions() const { return {_dims[0], _dims[1], _dims[2]}; }
    size_t ByteSize() const;

    /// Calls visit(record, point) for every stored point inside box (edges included).
    template <class Visit>
    void ForEachInBox(const MeshBounds& box, Visit&& visit) const;
    /// Calls visit(record, point) for every stored point.
    template <class Visit>
    void ForEach(Visit&& visit) const;

    /// For callers that filter points themselves, in bulk and without a branch per point: calls
    /// visit(begin, end, cellBase) for every non-empty cell overlapping box, whose records are
    /// [begin, end). A record's point is cellBase + Offset(record) * Step().
    template <class Visit>
    void ForEachCellInBox(const MeshBounds& box, Visit&& visit) const;
    Vector3 Offset(size_t record) const {
        return {static_cast<float>(_x[record]), static_cast<float>(_y[record]),
                static_cast<float>(_z[record])};
    }
    float Step() const { return _step; }

    /// The texels, one per record: column | row << 16.
    const uint32_t* TexelPositions() const { return _texels.data(); }
    /// The octahedral-encoded normals, one per record.
    const uint32_t* PackedNormals() const { return _normals.data(); }
    /// A packed normal decoded but not normalised: its direction (and so the sign of any dot
    /// product with it) is the normal's, for a facing test per texel without a square root.
    static Vector3 UnnormalisedNormal(uint32_t packed) {
        float px = static_cast<float>(packed & 0xffffu) * (2.0f / 65535.0f) - 1.0f;
        float py = static_cast<float>(packed >> 16) * (2.0f / 65535.0f) - 1.0f;
        float nz = 1.0f - std::fabs(px) - std::fabs(py);
        if (nz < 0.0f) {
            float fx = (1.0f - std::fabs(py)) * (px >= 0.0f ? 1.0f : -1.0f);
            float fy = (1.0f - std::fabs(px)) * (py >= 0.0f ? 1.0f : -1.0f);
            px = fx;
            py = fy;
        }
        return {px, py, nz};
    }

    /// The quantised offsets, one array per axis so that bulk filters vectorise.
    const uint16_t* OffsetsX() const { return _x.data(); }
    const uint16_t* OffsetsY() const { return _y.data(); }
    const uint16_t* OffsetsZ() const { return _z.data(); }

private:
    Vector3 CellBase(int x, int y, int z) const {
        return _origin +
               Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) * _cellSize;
    }
    Vector3 Decode(const Vector3& base, size_t record) const { return base + Offset(record) * _step; }

    MeshBounds _bounds;
    Vector3 _origin{0.0f};
    float _cellSize = 1.0f;
    float _step = 1.0f / 65535.0f;
    int _dims[3] = {0, 0, 0};
    std::vector<uint32_t> _cellStart; // cell c holds records [_cellStart[c], _cellStart[c + 1])
    std::vector<uint16_t> _x, _y, _z;
    std::vector<uint32_t> _normals;
    std::vector<uint32_t> _texels; // column | row << 16
    uint32_t _width = 1u << 16;
};

template <class Visit>
void SurfacePointGrid::ForEachCellInBox(const MeshBounds& box, Visit&& visit) const {
    if (IsEmpty() || !box.Intersects(_bounds)) return;
    int lo[3], hi[3];
    for (int axis = 0; axis < 3; ++axis) {
        float a = std::floor((box.min[axis] - _origin[axis]) / _cellSize);
        float b = std::floor((box.max[axis] - _origin[axis]) / _cellSize);
        if (!std::isfinite(a) || !std::isfinite(b)) return;
        float last = static_cast<float>(_dims[axis] - 1);
        lo[axis] = static_cast<int>(std::clamp(a, 0.0f, last));
        hi[axis] = static_cast<int>(std::clamp(b, 0.0f, last));
    }
    for (int z = lo[2]; z <= hi[2]; ++z) {
        for (int y = lo[1]; y <= hi[1]; ++y) {
            size_t row = (static_cast<size_t>(z) * _dims[1] + y) * _dims[0];
            for (int x = lo[0]; x <= hi[0]; ++x) {
                uint32_t begin = _cellStart[row + x], end = _cellStart[row + x + 1];
                if (begin != end) visit(begin, end, CellBase(x, y, z));
            }
        }
    }
}

template <class Visit>
void SurfacePointGrid::ForEachInBox(const MeshBounds& box, Visit&& visit) const {
    ForEachCellInBox(box, [&](uint32_t begin, uint32_t end, const Vector3& base) {
        for (uint32_t r = begin; r < end; ++r) {
            Vector3 p = Decode(base, r);
            if (box.Contains(p)) visit(static_cast<size_t>(r), p);
        }
    });
}

template <class Visit>
void SurfacePointGrid::ForEach(Visit&& visit) const {
    size_t cell = 0;
    for (int z = 0; z < _dims[2]; ++z) {
        for (int y = 0; y < _dims[1]; ++y) {
            for (int x = 0; x < _dims[0]; ++x, ++cell) {
                Vector3 base = CellBase(x, y, z);
                for (uint32_t r = _cellStart[cell]; r < _cellStart[cell + 1]; ++r)
                    visit(static_cast<size_t>(r), Decode(base, r));
            }
        }
    }
}

} // namespace Engine
