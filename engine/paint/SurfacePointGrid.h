#pragma once
// Baked surface points (one per covered texel) bucketed in a uniform grid over their bounds, so a
// box query costs the cells and points near the box, not the whole texture.
//
// A record is 10 bytes: the point as three 16-bit offsets inside its cell (the cell is at most a
// few texels wide, so the error is far below a texel) and the normal octahedral-encoded in 2 x 16
// bits (under 0.01 degrees off). Records are stored cell by cell, and within a cell in texel order,
// so that a cell's texels form runs of consecutive texels in a row: a run keeps its first texel's
// column and row (16 bits each) and its length, and a brush blends a run's texels as one stretch of
// memory.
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
    /// What reading one record's point, one record's normal and one run costs in bytes.
    static constexpr size_t BytesPerPoint = 3 * sizeof(uint16_t);
    static constexpr size_t BytesPerNormal = sizeof(uint32_t);
    static constexpr size_t BytesPerRun = sizeof(uint32_t) + sizeof(uint16_t);
    /// The cell table holds two entries per cell: its first record and its first run.
    static constexpr size_t BytesPerCell = 2 * sizeof(uint32_t);
    /// Records the point and normal arrays hold past the last one, so that bulk filters may read
    /// whole vectors of records beyond the end of a cell.
    static constexpr size_t Padding = 16;

    /// A non-empty cell: records [begin, end), runs [firstRun, endRun) covering those records in
    /// order, and its corner. A record's point is base + Offset(record) * Step().
    /// A cell's offsets lie together (see CellOffsets).
    struct Cell {
        uint32_t begin, end;
        uint32_t firstRun, endRun;
        Vector3 base;
    };

    SurfacePointGrid() = default;
    /// width is the texture's, which splits texel indices into columns and rows (at most 65536 of
    /// each); the default keeps any index whole.
    explicit SurfacePointGrid(const std::vector<SurfaceSample>& samples, uint32_t width = 1u << 16);

    size_t Size() const { return _size; }
    bool IsEmpty() const { return _size == 0; }
    /// Finds the record's cell by bisection and its run within the cell.
    uint32_t Texel(size_t record) const;
    Vector3 Normal(size_t record) const;
    /// Finds the record's cell by bisection; ForEach and ForEachInBox decode points for free.
    Vector3 Point(size_t record) const;

    /// Bounds of the stored points.
    const MeshBounds& Bounds() const { return _bounds; }
    float CellSize() const { return _cellSize; }
    std::array<int, 3> Dimensions() const { return {_dims[0], _dims[1], _dims[2]}; }
    size_t ByteSize() const;
    size_t RunCount() const { return _runPositions.size(); }
    /// The most records a cell holds.
    uint32_t LargestCell() const { return _largestCell; }

    /// Calls visit(record, point) for every stored point inside box (edges included).
    template <class Visit>
    void ForEachInBox(const MeshBounds& box, Visit&& visit) const;
    /// Calls visit(record, point) for every stored point.
    template <class Visit>
    void ForEach(Visit&& visit) const;

    /// For callers that filter points themselves, in bulk and without a branch per point: calls
    /// visit(cell) for every non-empty cell overlapping box. Returns how many cells the box spans,
    /// empty or not (what the query reads of the cell table).
    template <class Visit>
    size_t ForEachCellInBox(const MeshBounds& box, Visit&& visit) const;
    /// Finds the record's cell by bisection.
    Vector3 Offset(size_t record) const;
    float Step() const { return _step; }

    /// The runs: first texel as column | row << 16, and how many consecutive texels of that row
    /// (in consecutive records) follow.
    const uint32_t* RunPositions() const { return _runPositions.data(); }
    const uint16_t* RunLengths() const { return _runLengths.data(); }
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

    /// The quantised offsets of a cell's n records, one after the other: n along x, then n along y,
    /// then n along z, so that bulk filters vectorise and a cell's points are one stretch of memory.
    /// Reads up to Padding values past a cell's end stay inside the array.
    const uint16_t* CellOffsets(const Cell& cell) const { return _offsets.data() + 3 * size_t{cell.begin}; }

private:
    Vector3 CellBase(int x, int y, int z) const {
        return _origin +
               Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) * _cellSize;
    }
    Vector3 Decode(const Vector3& base, uint32_t begin, uint32_t end, uint32_t record) const {
        const uint16_t* offsets = _offsets.data() + 3 * size_t{begin};
        const uint32_t n = end - begin, k = record - begin;
        return base + Vector3(static_cast<float>(offsets[k]), static_cast<float>(offsets[n + k]),
                              static_cast<float>(offsets[2 * n + k])) *
                          _step;
    }
    size_t CellOf(size_t record) const;

    MeshBounds _bounds;
    Vector3 _origin{0.0f};
    float _cellSize = 1.0f;
    float _step = 1.0f / 65535.0f;
    int _dims[3] = {0, 0, 0};
    size_t _size = 0;
    uint32_t _largestCell = 0;
    std::vector<uint32_t> _cellStart;    // cell c holds records [_cellStart[c], _cellStart[c + 1])
    std::vector<uint32_t> _cellRuns;     // and runs [_cellRuns[c], _cellRuns[c + 1])
    std::vector<uint16_t> _offsets;      // 3 Size() + Padding
    std::vector<uint32_t> _normals;      // Size() + Padding
    std::vector<uint32_t> _runPositions; // column | row << 16
    std::vector<uint16_t> _runLengths;
    uint32_t _width = 1u << 16;
};

template <class Visit>
size_t SurfacePointGrid::ForEachCellInBox(const MeshBounds& box, Visit&& visit) const {
    if (IsEmpty() || !box.Intersects(_bounds)) return 0;
    int lo[3], hi[3];
    for (int axis = 0; axis < 3; ++axis) {
        float a = std::floor((box.min[axis] - _origin[axis]) / _cellSize);
        float b = std::floor((box.max[axis] - _origin[axis]) / _cellSize);
        if (!std::isfinite(a) || !std::isfinite(b)) return 0;
        float last = static_cast<float>(_dims[axis] - 1);
        lo[axis] = static_cast<int>(std::clamp(a, 0.0f, last));
        hi[axis] = static_cast<int>(std::clamp(b, 0.0f, last));
    }
    for (int z = lo[2]; z <= hi[2]; ++z) {
        for (int y = lo[1]; y <= hi[1]; ++y) {
            size_t row = (static_cast<size_t>(z) * _dims[1] + y) * _dims[0];
            for (int x = lo[0]; x <= hi[0]; ++x) {
                uint32_t begin = _cellStart[row + x], end = _cellStart[row + x + 1];
                if (begin != end)
                    visit(Cell{begin, end, _cellRuns[row + x], _cellRuns[row + x + 1], CellBase(x, y, z)});
            }
        }
    }
    return static_cast<size_t>(hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1);
}

template <class Visit>
void SurfacePointGrid::ForEachInBox(const MeshBounds& box, Visit&& visit) const {
    ForEachCellInBox(box, [&](const Cell& cell) {
        for (uint32_t r = cell.begin; r < cell.end; ++r) {
            Vector3 p = Decode(cell.base, cell.begin, cell.end, r);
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
                const uint32_t begin = _cellStart[cell], end = _cellStart[cell + 1];
                for (uint32_t r = begin; r < end; ++r)
                    visit(static_cast<size_t>(r), Decode(base, begin, end, r));
            }
        }
    }
}

} // namespace Engine
