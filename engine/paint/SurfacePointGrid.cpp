/*
 * Sorts the samples of a textured surface into a uniform grid of cells in space, stored as small
 * blocks of neighbouring texels. The constructor does all the building: it groups samples by texel
 * block, measures the blocks, picks a cell size from them, splits the blocks that are too wide,
 * files the parts cell by cell, and then packs points to 16-bit offsets and normals to 32 bits.
 * Records are numbered block by block, and by slot within a block. The accessors turn a record
 * number back into its block, then its slot, and read the packed data there.
 */
#include "engine/paint/SurfacePointGrid.h"

#include "engine/services/Log.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>
#include <string>

namespace Engine {

namespace {

constexpr int MaxCellsPerAxis = 1024;
// Cells are about twice as wide as a typical block, so a block is rarely split and a query reads
// few cells; the cell table stays within two entries per block.
constexpr float CellsPerBlockWidth = 2.0f;
constexpr size_t CellsPerBlockBudget = 2;

// Adding a half before the cast rounds to nearest: 0.5 gives 32768, and 1 gives 65535 without
// overflowing.
uint16_t ToUnorm16(float value) {
    return static_cast<uint16_t>(std::clamp(value, 0.0f, 1.0f) * 65535.0f + 0.5f);
}

// Octahedral packing: the normal is scaled until its absolute components sum to one, so x and y
// are enough to rebuild it, x in the low half and y in the high. Normals with negative z are
// folded outwards into the corners of the square: (0, 0, -1) becomes (1, 1), stored as 0xffffffff.
uint32_t EncodeNormal(const Vector3& normal) {
    Vector3 n = normal;
    float sum = std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z);
    // Written as a negated test so that a NaN sum is caught along with a zero normal; both become
    // +z.
    if (!(sum > 0.0f)) n = {0.0f, 0.0f, 1.0f}, sum = 1.0f;
    float px = n.x / sum, py = n.y / sum;
    if (n.z < 0.0f) {
        // Both folded values are taken before px and py change, as each needs the other's old
        // value. Zero counts as positive, because a sign of zero would lose the fold.
        float fx = (1.0f - std::fabs(py)) * (px >= 0.0f ? 1.0f : -1.0f);
        float fy = (1.0f - std::fabs(px)) * (py >= 0.0f ? 1.0f : -1.0f);
        px = fx;
        py = fy;
    }
    return static_cast<uint32_t>(ToUnorm16(px * 0.5f + 0.5f)) |
           (static_cast<uint32_t>(ToUnorm16(py * 0.5f + 0.5f)) << 16);
}

Vector3 DecodeNormal(uint32_t packed) {
    return glm::normalize(SurfacePointGrid::UnnormalisedNormal(packed));
}

float LargestExtent(const MeshBounds& bounds) {
    const Vector3 size = bounds.Size();
    return std::max({size.x, size.y, size.z});
}

} // namespace

// The width is held between 1 and 65536, so the divisions by it are defined and a column fits the
// 16 bits a block has for it.
SurfacePointGrid::SurfacePointGrid(const std::vector<SurfaceSample>& samples, uint32_t width)
    : _width(std::clamp<uint32_t>(width, 1, 1u << 16)) {
    // Group the samples by block of texels, in the texture's block order: every block gets a table
    // of BlockSlots sample indices (-1 for none), filled in sample order so that the last of
    // repeated texels wins.
    const uint32_t blocksWide = (_width + BlockColumns - 1) / BlockColumns;
    const size_t count = samples.size();
    uint32_t largestTexel = 0;
    for (const SurfaceSample& s : samples)
        largestTexel = std::max(largestTexel, s.texel);
    // A block stores its row in 16 bits, so rows beyond 65535 get no key; both branches below
    // count and skip their samples.
    const uint32_t lastRow = std::min<uint32_t>(largestTexel / _width, 0xffffu);
    const size_t keySpan = size_t{lastRow / BlockRows + 1} * blocksWide;

    std::vector<int32_t> table;       // BlockSlots per block
    std::vector<uint32_t> pendingKey; // the blocks that hold samples, in key order
    std::vector<uint32_t> pendingRow; // and its row of the table
    size_t outside = 0;
    // With 10,000 samples the dense table may span 24,096 blocks. The constant keeps small inputs
    // on this path, and a few samples scattered over a huge texture go to the sparse one.
    if (keySpan <= 2 * count + 4096) {
        // Dense: a table row for every block up to the last covered row, at most about two per sample.
        table.assign(keySpan * BlockSlots, -1);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t texel = samples[i].texel, row = texel / _width, column = texel - row * _width;
            if (row > 0xffffu) {
                ++outside;
                continue;
            }
            // Keys number the blocks row by row. The constructor's end divides them by blocksWide
            // again to recover column and row.
            const size_t key = size_t{row / BlockRows} * blocksWide + column / BlockColumns;
            table[key * BlockSlots + (row % BlockRows) * BlockColumns + column % BlockColumns] =
                static_cast<int32_t>(i);
        }
        pendingKey.reserve(keySpan);
        for (uint32_t key = 0; key < keySpan; ++key) {
            const int32_t* slots = table.data() + size_t{key} * BlockSlots;
            if (std::any_of(slots, slots + BlockSlots, [](int32_t s) { return s >= 0; })) {
                pendingKey.push_back(key);
                // In the dense table a block's row is its key; in the sparse one it is the key's
                // rank.
                pendingRow.push_back(key);
            }
        }
    } else {
        // Sparse: rank the blocks that are used, and give only those a table row.
        std::vector<uint32_t> keyOf(count);
        std::vector<uint32_t> keys;
        keys.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t texel = samples[i].texel, row = texel / _width, column = texel - row * _width;
            if (row > 0xffffu) {
                ++outside;
                // Marks the sample as left out, for the second pass to skip.
                keyOf[i] = ~0u;
                continue;
            }
            keyOf[i] = row / BlockRows * blocksWide + column / BlockColumns;
            keys.push_back(keyOf[i]);
        }
        // Sorted and without repeats, the keys can be searched by halves, and the blocks come out
        // in the same order as on the dense path.
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        table.assign(keys.size() * BlockSlots, -1);
        for (uint32_t i = 0; i < count; ++i) {
            if (keyOf[i] == ~0u) continue;
            const uint32_t texel = samples[i].texel, row = texel / _width, column = texel - row * _width;
            const size_t rank =
                static_cast<size_t>(std::lower_bound(keys.begin(), keys.end(), keyOf[i]) - keys.begin());
            table[rank * BlockSlots + (row % BlockRows) * BlockColumns + column % BlockColumns] =
                static_cast<int32_t>(i);
        }
        pendingKey = std::move(keys);
        pendingRow.resize(pendingKey.size());
        std::iota(pendingRow.begin(), pendingRow.end(), 0u);
    }
    if (outside > 0)
        Log::Error("SurfacePointGrid: " + std::to_string(outside) + " samples lie beyond row 65535 of a " +
                   std::to_string(_width) + "-texel-wide texture; left out");
    // Without a block there is nothing to measure, and the median below would have no element to
    // read.
    if (pendingKey.empty()) return;

    // A block's covered slots and their bounds, taken in slot order.
    const size_t pendingCount = pendingKey.size();
    std::vector<uint32_t> pendingMask(pendingCount);
    std::vector<MeshBounds> pendingBounds(pendingCount);
    std::vector<float> widths(pendingCount);
    for (size_t b = 0; b < pendingCount; ++b) {
        const int32_t* slots = table.data() + size_t{pendingRow[b]} * BlockSlots;
        // What MeshBounds::Encapsulate does, in registers rather than through memory.
        uint32_t mask = 0;
        // Starts inside out, so the first point sets both corners. Each pending block has at least
        // one covered slot, so the bounds always become valid.
        Vector3 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
        for (uint32_t slot = 0; slot < BlockSlots; ++slot) {
            if (slots[slot] < 0) continue;
            // One bit per slot, so a block may have at most 32 slots.
            mask |= 1u << slot;
            const Vector3 point = samples[static_cast<size_t>(slots[slot])].point;
            for (int axis = 0; axis < 3; ++axis) {
                lo[axis] = point[axis] < lo[axis] ? point[axis] : lo[axis];
                hi[axis] = hi[axis] < point[axis] ? point[axis] : hi[axis];
            }
        }
        const MeshBounds bounds(lo, hi);
        pendingMask[b] = mask;
        pendingBounds[b] = bounds;
        widths[b] = LargestExtent(bounds);
        _bounds.Encapsulate(bounds.min);
        _bounds.Encapsulate(bounds.max);
    }

    // Cells about twice as wide as the median block, coarser while there would be more than the
    // budget allows.
    _origin = _bounds.min;
    const Vector3 extent = _bounds.Size();
    const float largest = std::max({extent.x, extent.y, extent.z});
    // Puts only the median in its place, which is cheaper than a full sort. The widths no longer
    // line up with their blocks afterwards.
    std::nth_element(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2),
                     widths.end());
    const size_t budget = std::max<size_t>(1, pendingCount * CellsPerBlockBudget);
    // Also sets _dims, so the last call decides the grid's shape. An axis without extent still
    // gets one cell.
    auto cellsFor = [&](float size) {
        size_t total = 1;
        for (int axis = 0; axis < 3; ++axis) {
            _dims[axis] = std::clamp(static_cast<int>(std::ceil(extent[axis] / size)), 1, MaxCellsPerAxis);
            total *= static_cast<size_t>(_dims[axis]);
        }
        return total;
    };
    if (largest > 0.0f) {
        // A median width of 0.01 on a mesh 4 across gives cells of 0.02, well above the floor of 4
        // / 1024. The floor also keeps the size above zero when the median block is a single
        // point.
        _cellSize = std::max(CellsPerBlockWidth * widths[widths.size() / 2], largest / MaxCellsPerAxis);
        // Every pass calls cellsFor first, so _dims matches the final size. The loop ends because
        // cells as large as the mesh leave one per axis, which the budget always allows.
        while (cellsFor(_cellSize) > budget || _cellSize * static_cast<float>(MaxCellsPerAxis) < largest)
            _cellSize *= 1.1f;
    } else {
        // All points coincide, so any positive size will do, and the grid is a single cell.
        _cellSize = 1.0f;
        cellsFor(_cellSize);
    }
    // One cell width spans the whole 16-bit range, which is why blocks wider than a cell have to
    // be split before their points are packed.
    _step = _cellSize / 65535.0f;
    const float inverseCell = 1.0f / _cellSize;
    // Cells run along x first, then y, then z. Clamping keeps rounding below the origin in cell 0
    // and points on the far face in the last cell: with four cells, f = 4.0 gives 3.
    auto cellOf = [&](const Vector3& point) {
        int c[3];
        for (int axis = 0; axis < 3; ++axis) {
            const float f = std::max(0.0f, (point[axis] - _origin[axis]) * inverseCell);
            c[axis] = std::min(static_cast<int>(f), _dims[axis] - 1);
        }
        return static_cast<uint32_t>((static_cast<size_t>(c[2]) * _dims[1] + c[1]) * _dims[0] + c[0]);
    };

    // Blocks wider than a cell are split by the cell of each point; a part keeps its points' slots.
    struct Part {
        // Index into the pending arrays; the parts of a split block share it.
        uint32_t pending;
        uint32_t mask;
        uint32_t cell;
    };
    std::vector<Part> parts;
    std::vector<MeshBounds> partBounds;
    parts.reserve(pendingCount + pendingCount / 8);
    partBounds.reserve(pendingCount + pendingCount / 8);
    for (uint32_t b = 0; b < pendingCount; ++b) {
        const MeshBounds& bounds = pendingBounds[b];
        const Vector3 size = bounds.Size();
        if (size.x <= _cellSize && size.y <= _cellSize && size.z <= _cellSize) {
            // Filed whole under the cell of its centre, even if it straddles a border. It can
            // reach up to half a cell out of that cell, which a search by cells has to allow for.
            parts.push_back({b, pendingMask[b], cellOf(bounds.Center())});
            partBounds.push_back(bounds);
            continue;
        }
        const int32_t* slots = table.data() + size_t{pendingRow[b]} * BlockSlots;
        // The cell sits in the high 32 bits and the slot in the low, so one sort groups the points
        // by cell and keeps the slots in order within each.
        std::array<uint64_t, BlockSlots> bySlotCell; // cell, slot
        uint32_t used = 0;
        for (uint32_t slot = 0; slot < BlockSlots; ++slot)
            if (slots[slot] >= 0)
                bySlotCell[used++] =
                    uint64_t{cellOf(samples[static_cast<size_t>(slots[slot])].point)} << 32 | slot;
        std::sort(bySlotCell.begin(), bySlotCell.begin() + used);
        // The inner loop moves k on over one run of equal cells, and each run becomes a part.
        for (uint32_t k = 0; k < used;) {
            const uint32_t cell = static_cast<uint32_t>(bySlotCell[k] >> 32);
            uint32_t mask = 0;
            MeshBounds part;
            for (; k < used && static_cast<uint32_t>(bySlotCell[k] >> 32) == cell; ++k) {
                const uint32_t slot = static_cast<uint32_t>(bySlotCell[k]);
                mask |= 1u << slot;
                part.Encapsulate(samples[static_cast<size_t>(slots[slot])].point);
            }
            parts.push_back({b, mask, cellOf(part.Center())});
            partBounds.push_back(part);
        }
    }

    // File the blocks cell by cell (a stable counting sort keeps the texture's order within a cell).
    const size_t cellCount = static_cast<size_t>(_dims[0]) * _dims[1] * _dims[2];
    const size_t blockCount = parts.size();
    // Counts go in one entry ahead, so that the running sum turns them into starts: counts of 2, 0
    // and 3 give 0, 2, 2, 5. Cell c then owns the blocks from entry c up to entry c + 1.
    _cellStart.assign(cellCount + 1, 0);
    for (const Part& part : parts)
        ++_cellStart[part.cell + 1];
    std::partial_sum(_cellStart.begin(), _cellStart.end(), _cellStart.begin());

    _blocks.resize(blockCount);
    for (CacheLineVector<float>* axis : {&_ballX, &_ballY, &_ballZ, &_ballRadius})
        axis->assign(blockCount + Padding, 0.0f);
    _blockRecords.assign(blockCount + 1, 0);
    // Each block holds all its x offsets, then all y, then all z. Slots without a sample stay
    // zero, which is also a valid offset, so only the covered bits tell them apart.
    _offsets.assign(blockCount * 3 * BlockSlots, 0);
    _normals.assign(blockCount * BlockSlots, 0);
    const float toSteps = 1.0f / _step;
    // The next free place in each cell. It is a copy, because _cellStart has to keep the starts.
    std::vector<uint32_t> next(_cellStart.begin(), _cellStart.end() - 1);
    for (size_t b = 0; b < blockCount; ++b) {
        const Part& from = parts[b];
        const MeshBounds& bounds = partBounds[b];
        const uint32_t at = next[from.cell]++;
        const uint32_t key = pendingKey[from.pending];
        const int32_t* slots = table.data() + size_t{pendingRow[from.pending]} * BlockSlots;
        Block& block = _blocks[at];
        block.base = bounds.min;
        block.column = static_cast<uint16_t>(key % blocksWide * BlockColumns);
        block.row = static_cast<uint16_t>(key / blocksWide * BlockRows);
        for (uint32_t r = 0; r < BlockRows; ++r)
            block.covered[r] = static_cast<uint8_t>(from.mask >> (r * BlockColumns));
        uint16_t* offsets = _offsets.data() + size_t{at} * 3 * BlockSlots;
        uint32_t* normals = _normals.data() + size_t{at} * BlockSlots;
        // Visits only the covered slots, lowest first; each step clears the lowest set bit.
        for (uint32_t mask = from.mask; mask != 0; mask &= mask - 1) {
            const uint32_t slot = static_cast<uint32_t>(std::countr_zero(mask));
            const SurfaceSample& s = samples[static_cast<size_t>(slots[slot])];
            // Measured from the part's own lower corner. In a cell of 0.02, a distance of 0.005 is
            // 16383.75 steps and is stored as 16384. The clamp catches rounding just past either
            // end.
            const Vector3 q = (s.point - block.base) * toSteps;
            for (uint32_t axis = 0; axis < 3; ++axis)
                offsets[axis * BlockSlots + slot] =
                    static_cast<uint16_t>(std::clamp(q[static_cast<int>(axis)], 0.0f, 65535.0f) + 0.5f);
            normals[slot] = EncodeNormal(s.normal);
        }
        // Decoded points round to within half a step of the bounds.
        const Vector3 half = bounds.Extents() + Vector3(0.5f * _step);
        const Vector3 centre = bounds.Center();
        _ballX[at] = centre.x;
        _ballY[at] = centre.y;
        _ballZ[at] = centre.z;
        // The ball goes around the corners of the widened box, with a little added so that float
        // rounding cannot leave a point outside.
        _ballRadius[at] = glm::length(half) * (1.0f + 1e-5f);
        _blockRecords[at + 1] = static_cast<uint32_t>(std::popcount(from.mask));
    }
    // Entry b becomes the number of block b's first record, and the last entry the total.
    std::partial_sum(_blockRecords.begin(), _blockRecords.end(), _blockRecords.begin());
    _size = _blockRecords.back();
}

// Finds the last block that starts at or before the record: with starts 0, 5, 9, record 5 is in
// block 1. No block is empty, so the starts strictly increase. The record has to be below the
// total.
size_t SurfacePointGrid::BlockOf(size_t record) const {
    auto it = std::upper_bound(_blockRecords.begin(), _blockRecords.end(), static_cast<uint32_t>(record));
    return static_cast<size_t>(it - _blockRecords.begin()) - 1;
}

uint32_t SurfacePointGrid::SlotOf(size_t block, size_t record) const {
    uint32_t rank = static_cast<uint32_t>(record - _blockRecords[block]);
    const Block& b = _blocks[block];
    // The rank counts down on covered slots only: with slots 1, 4 and 6 covered, the third record
    // has rank 2 and gives slot 6. The loop has no end of its own, so the record has to belong to
    // this block.
    for (uint32_t slot = 0;; ++slot)
        if (b.covered[slot / BlockColumns] >> (slot % BlockColumns) & 1u && rank-- == 0) return slot;
}

uint32_t SurfacePointGrid::Texel(size_t record) const {
    const size_t block = BlockOf(record);
    const uint32_t slot = SlotOf(block, record);
    const Block& b = _blocks[block];
    // Undoes the split into block and slot that the constructor made.
    return (b.row + slot / BlockColumns) * _width + b.column + slot % BlockColumns;
}

Vector3 SurfacePointGrid::Normal(size_t record) const {
    const size_t block = BlockOf(record);
    return DecodeNormal(_normals[block * BlockSlots + SlotOf(block, record)]);
}

// Returns the packed position, which can differ from the sample's by about half a step on each
// axis.
Vector3 SurfacePointGrid::Point(size_t record) const {
    const size_t block = BlockOf(record);
    return SlotPoint(static_cast<uint32_t>(block), SlotOf(block, record));
}

// Counts the entries in use, without the vectors' spare capacity or the padding after the balls.
size_t SurfacePointGrid::ByteSize() const {
    return (_cellStart.size() + _blockRecords.size()) * sizeof(uint32_t) +
           _blocks.size() *
               (BytesPerBlockBall + BytesPerBlockHeader + BytesPerBlockPoints + BytesPerBlockNormals);
}

} // namespace Engine
