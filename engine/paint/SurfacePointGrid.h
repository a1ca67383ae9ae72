#pragma once
// Baked surface points (one per covered texel) kept in blocks of BlockColumns x BlockRows texels of
// the texture, and the blocks indexed by a uniform grid over their bounds: a box query costs the
// blocks near the box, and a brush weighs and blends a block's rows eight texels at a time, along
// the texture's memory.
//
// A block has a slot per texel, covered or not, and a bit per slot that says which are. A slot is
// the point as three 16-bit offsets from the block's corner, in steps of 1/65535 of a grid cell
// (far below a texel), and the normal octahedral-encoded in 2 x 16 bits (under 0.01 degrees
// off). A block whose points lie far apart (texels of two islands side by side in the layout) is
// split into blocks of the points in each grid cell, so that none is wider than a cell.
#include "engine/math/Vector.h"
#include "engine/mesh/MeshBounds.h"
#include "engine/paint/CacheLineAllocator.h"
#include "engine/paint/PackedNormal.h"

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
    /// A block's row is as wide as eight 32-bit lanes; texture tiles are whole numbers of blocks.
    static constexpr uint32_t BlockColumns = 8;
    static constexpr uint32_t BlockRows = 4;
    static constexpr uint32_t BlockSlots = BlockColumns * BlockRows;

    /// Slot s of a block is the texel (column + s % BlockColumns, row + s / BlockColumns), covered
    /// when bit s % BlockColumns of covered[s / BlockColumns] is set; its point is
    /// base + offset * Step(). Two blocks never share a covered texel.
    struct Block {
        Vector3 base;
        uint16_t column, row;
        uint8_t covered[BlockRows];
    };
    /// Balls round the blocks' decoded points, for deciding whether to read them: block b's centre
    /// is (x[b], y[b], z[b]). Each array holds a vector of Padding entries past the last block.
    struct BlockBalls {
        const float* x;
        const float* y;
        const float* z;
        const float* radius;
    };
    static constexpr size_t Padding = 16;

    /// What reading a block costs in bytes: its ball, its header, its points, its normals; and one
    /// entry of the cell table.
    static constexpr size_t BytesPerBlockBall = 4 * sizeof(float);
    static constexpr size_t BytesPerBlockHeader = sizeof(Block);
    static constexpr size_t BytesPerBlockPoints = 3 * BlockSlots * sizeof(uint16_t);
    static constexpr size_t BytesPerBlockNormals = BlockSlots * sizeof(uint32_t);
    static constexpr size_t BytesPerCell = sizeof(uint32_t);

    SurfacePointGrid() = default;
    /// width is the texture's, which splits texel indices into columns and rows (at most 65536 of
    /// each; samples beyond are left out with an error); the default keeps any smaller index whole.
    /// Texels should be distinct: of samples with the same texel the last is kept.
    explicit SurfacePointGrid(const std::vector<SurfaceSample>& samples, uint32_t width = 1u << 16);

    /// Covered texels. Records number them block by block, and within a block in slot order.
    size_t Size() const { return _size; }
    bool IsEmpty() const { return _size == 0; }
    /// Find the record's block by bisection.
    uint32_t Texel(size_t record) const;
    Vector3 Normal(size_t record) const;
    Vector3 Point(size_t record) const;

    /// Bounds of the stored points.
    const MeshBounds& Bounds() const { return _bounds; }
    float CellSize() const { return _cellSize; }
    /// What one unit of an offset measures: no block is wider than a cell, 65535 steps.
    float Step() const { return _step; }
    std::array<int, 3> Dimensions() const { return {_dims[0], _dims[1], _dims[2]}; }
    size_t ByteSize() const;

    size_t BlockCount() const { return _blocks.size(); }
    const Block* Blocks() const { return _blocks.data(); }
    BlockBalls Balls() const { return {_ballX.data(), _ballY.data(), _ballZ.data(), _ballRadius.data()}; }
    /// A block's offsets: its BlockSlots slots along x, then along y, then along z.
    const uint16_t* BlockOffsets(uint32_t block) const {
        return _offsets.data() + size_t{block} * 3 * BlockSlots;
    }
    const uint32_t* BlockNormals(uint32_t block) const {
        return _normals.data() + size_t{block} * BlockSlots;
    }
    /// A packed normal decoded but not normalised: its direction (and so the sign of any dot
    /// product with it) is the normal's, for a facing test per texel without a square root.
    static Vector3 UnnormalisedNormal(uint32_t packed) {
        Vector3 n;
        UnpackNormal<ScalarLanes>(packed, n.x, n.y, n.z);
        return n;
    }

    /// For callers that filter points themselves: calls visit(first, end) with ranges of blocks
    /// [first, end) that hold every block that may have a point inside box (the blocks of a row of
    /// cells lie together, so a range is a row's). Returns how many cells that spans, empty or not
    /// (what the query reads of the cell table).
    template <class Visit>
    size_t ForEachBlocksNear(const MeshBounds& box, Visit&& visit) const;
    /// Calls visit(record, point) for every stored point inside box (edges included).
    template <class Visit>
    void ForEachInBox(const MeshBounds& box, Visit&& visit) const;
    /// Calls visit(record, point) for every stored point, in record order.
    template <class Visit>
    void ForEach(Visit&& visit) const;

private:
    template <class Visit>
    void ForEachInBlock(uint32_t block, Visit&& visit) const;
    Vector3 SlotPoint(uint32_t block, uint32_t slot) const {
        const uint16_t* offsets = BlockOffsets(block);
        const Vector3 offset(static_cast<float>(offsets[slot]),
                             static_cast<float>(offsets[BlockSlots + slot]),
                             static_cast<float>(offsets[2 * BlockSlots + slot]));
        return _blocks[block].base + offset * _step;
    }
    size_t BlockOf(size_t record) const;
    uint32_t SlotOf(size_t block, size_t record) const;

    MeshBounds _bounds;
    Vector3 _origin{0.0f};
    float _cellSize = 1.0f;
    float _step = 1.0f / 65535.0f;
    int _dims[3] = {0, 0, 0};
    size_t _size = 0;
    uint32_t _width = 1u << 16;
    std::vector<uint32_t> _cellStart; // cell c holds blocks [_cellStart[c], _cellStart[c + 1])
    // Cache-line aligned: a block's points then take three lines and its normals two, and a run
    // of balls no more lines than it needs.
    CacheLineVector<Block> _blocks;                             // cell by cell
    CacheLineVector<float> _ballX, _ballY, _ballZ, _ballRadius; // one per block, and Padding
    std::vector<uint32_t> _blockRecords; // block b's first record, and Size() at the end
    CacheLineVector<uint16_t> _offsets;  // 3 BlockSlots per block
    CacheLineVector<uint32_t> _normals;  // BlockSlots per block
};

template <class Visit>
size_t SurfacePointGrid::ForEachBlocksNear(const MeshBounds& box, Visit&& visit) const {
    if (IsEmpty() || box.IsEmpty()) return 0;
    // A block is filed under the cell of its ball's centre, and its points lie within half a cell
    // of that centre on each axis (and a little more for the slack of rounding).
    const float reach = 0.5f * _cellSize * (1.0f + 1e-4f);
    int lo[3], hi[3];
    for (int axis = 0; axis < 3; ++axis) {
        float a = std::floor((box.min[axis] - reach - _origin[axis]) / _cellSize);
        float b = std::floor((box.max[axis] + reach - _origin[axis]) / _cellSize);
        if (!std::isfinite(a) || !std::isfinite(b)) return 0;
        const float last = static_cast<float>(_dims[axis] - 1);
        if (b < 0.0f || a > last) return 0;
        lo[axis] = static_cast<int>(a < 0.0f ? 0.0f : a);
        hi[axis] = static_cast<int>(b > last ? last : b);
    }
    for (int z = lo[2]; z <= hi[2]; ++z) {
        for (int y = lo[1]; y <= hi[1]; ++y) {
            const size_t row = (static_cast<size_t>(z) * _dims[1] + y) * _dims[0];
            const uint32_t first = _cellStart[row + lo[0]], end = _cellStart[row + hi[0] + 1];
            if (first != end) visit(first, end);
        }
    }
    return static_cast<size_t>(hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1);
}

template <class Visit>
void SurfacePointGrid::ForEachInBlock(uint32_t block, Visit&& visit) const {
    const Block& b = _blocks[block];
    size_t record = _blockRecords[block];
    for (uint32_t slot = 0; slot < BlockSlots; ++slot) {
        if (!(b.covered[slot / BlockColumns] >> (slot % BlockColumns) & 1u)) continue;
        visit(record++, SlotPoint(block, slot));
    }
}

template <class Visit>
void SurfacePointGrid::ForEachInBox(const MeshBounds& box, Visit&& visit) const {
    ForEachBlocksNear(box, [&](uint32_t first, uint32_t end) {
        for (uint32_t block = first; block < end; ++block)
            ForEachInBlock(block, [&](size_t record, const Vector3& point) {
                if (box.Contains(point)) visit(record, point);
            });
    });
}

template <class Visit>
void SurfacePointGrid::ForEach(Visit&& visit) const {
    for (uint32_t block = 0; block < _blocks.size(); ++block)
        ForEachInBlock(block, visit);
}

} // namespace Engine
