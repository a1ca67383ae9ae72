#include "engine/paint/SurfacePointGrid.h"

#include "engine/services/Log.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace Engine {

namespace {

constexpr int MaxCellsPerAxis = 1024;
// Cells are about twice as wide as a typical block, so a block is rarely split and a query reads
// few cells; the cell table stays within two entries per block.
constexpr float CellsPerBlockWidth = 2.0f;
constexpr size_t CellsPerBlockBudget = 2;

uint16_t ToUnorm16(float value) {
    return static_cast<uint16_t>(std::clamp(value, 0.0f, 1.0f) * 65535.0f + 0.5f);
}

uint32_t EncodeNormal(const Vector3& normal) {
    Vector3 n = normal;
    float sum = std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z);
    if (!(sum > 0.0f)) n = {0.0f, 0.0f, 1.0f}, sum = 1.0f;
    float px = n.x / sum, py = n.y / sum;
    if (n.z < 0.0f) {
        float fx = (1.0f - std::fabs(py)) * (px >= 0.0f ? 1.0f : -1.0f);
        float fy = (1.0f - std::fabs(px)) * (py >= 0.0f ? 1.0f : -1.0f);
        px = fx;
        py = fy;
    }
    return static_cast<uint32_t>(ToUnorm16(px * 0.5f + 0.5f)) |
           (static_cast<uint32_t>(ToUnorm16(py * 0.5f + 0.5f)) << 16);
}

Vector3 DecodeNormal(uint32_t packed) {
    float px = static_cast<float>(packed & 0xffffu) / 65535.0f * 2.0f - 1.0f;
    float py = static_cast<float>(packed >> 16) / 65535.0f * 2.0f - 1.0f;
    Vector3 n{px, py, 1.0f - std::fabs(px) - std::fabs(py)};
    if (n.z < 0.0f) {
        float fx = (1.0f - std::fabs(py)) * (px >= 0.0f ? 1.0f : -1.0f);
        float fy = (1.0f - std::fabs(px)) * (py >= 0.0f ? 1.0f : -1.0f);
        n.x = fx;
        n.y = fy;
    }
    return glm::normalize(n);
}

// The samples of one block of texels while the grid is built: a sample per slot, or none.
struct PendingBlock {
    uint16_t column, row;
    std::array<int32_t, SurfacePointGrid::BlockSlots> sample;
    MeshBounds bounds;
};

float LargestExtent(const MeshBounds& bounds) {
    const Vector3 size = bounds.Size();
    return std::max({size.x, size.y, size.z});
}

} // namespace

SurfacePointGrid::SurfacePointGrid(const std::vector<SurfaceSample>& samples, uint32_t width)
    : _width(std::clamp<uint32_t>(width, 1, 1u << 16)) {
    // Group the samples by block of texels, in the texture's block order.
    const uint32_t blocksWide = (_width + BlockColumns - 1) / BlockColumns;
    std::vector<uint32_t> keyOf(samples.size());
    std::vector<uint32_t> kept;
    kept.reserve(samples.size());
    size_t outside = 0;
    uint32_t largestKey = 0;
    for (uint32_t i = 0; i < samples.size(); ++i) {
        const uint32_t column = samples[i].texel % _width, row = samples[i].texel / _width;
        if (row > 0xffffu) {
            ++outside;
            continue;
        }
        keyOf[i] = row / BlockRows * blocksWide + column / BlockColumns;
        largestKey = std::max(largestKey, keyOf[i]);
        kept.push_back(i);
    }
    if (outside > 0)
        Log::Error("SurfacePointGrid: " + std::to_string(outside) + " samples lie beyond row 65535 of a " +
                   std::to_string(_width) + "-texel-wide texture; left out");
    if (kept.empty()) return;

    std::vector<uint32_t> order(kept.size());
    if (size_t{largestKey} < 8 * kept.size() + 65536) {
        // A counting sort by block, stable, so that the last of repeated texels wins below.
        std::vector<uint32_t> start(size_t{largestKey} + 2, 0);
        for (uint32_t i : kept)
            ++start[keyOf[i] + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (uint32_t i : kept)
            order[start[keyOf[i]]++] = i;
    } else {
        order = kept;
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keyOf[a] < keyOf[b]; });
    }

    std::vector<PendingBlock> pending;
    for (size_t k = 0; k < order.size();) {
        const uint32_t key = keyOf[order[k]];
        PendingBlock block;
        block.column = static_cast<uint16_t>(key % blocksWide * BlockColumns);
        block.row = static_cast<uint16_t>(key / blocksWide * BlockRows);
        block.sample.fill(-1);
        for (; k < order.size() && keyOf[order[k]] == key; ++k) {
            const SurfaceSample& s = samples[order[k]];
            const uint32_t column = s.texel % _width, row = s.texel / _width;
            block.sample[(row - block.row) * BlockColumns + (column - block.column)] = static_cast<int32_t>(order[k]);
        }
        for (int32_t s : block.sample)
            if (s >= 0) block.bounds.Encapsulate(samples[static_cast<size_t>(s)].point);
        _bounds.Encapsulate(block.bounds.min);
        _bounds.Encapsulate(block.bounds.max);
        pending.push_back(block);
    }

    // Cells about twice as wide as the median block, coarser while there would be more than the
    // budget allows.
    _origin = _bounds.min;
    const Vector3 extent = _bounds.Size();
    const float largest = std::max({extent.x, extent.y, extent.z});
    std::vector<float> widths(pending.size());
    for (size_t b = 0; b < pending.size(); ++b)
        widths[b] = LargestExtent(pending[b].bounds);
    std::nth_element(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2), widths.end());
    const size_t budget = std::max<size_t>(1, pending.size() * CellsPerBlockBudget);
    auto cellsFor = [&](float size) {
        size_t total = 1;
        for (int axis = 0; axis < 3; ++axis) {
            _dims[axis] = std::clamp(static_cast<int>(std::ceil(extent[axis] / size)), 1, MaxCellsPerAxis);
            total *= static_cast<size_t>(_dims[axis]);
        }
        return total;
    };
    if (largest > 0.0f) {
        _cellSize = std::max(CellsPerBlockWidth * widths[widths.size() / 2], largest / MaxCellsPerAxis);
        while (cellsFor(_cellSize) > budget || _cellSize * static_cast<float>(MaxCellsPerAxis) < largest)
            _cellSize *= 1.1f;
    } else {
        _cellSize = 1.0f;
        cellsFor(_cellSize);
    }
    _step = _cellSize / 65535.0f;
    const float inverseCell = 1.0f / _cellSize;
    auto cellOf = [&](const Vector3& point) {
        int c[3];
        for (int axis = 0; axis < 3; ++axis) {
            const float f = std::max(0.0f, (point[axis] - _origin[axis]) * inverseCell);
            c[axis] = std::min(static_cast<int>(f), _dims[axis] - 1);
        }
        return static_cast<uint32_t>((static_cast<size_t>(c[2]) * _dims[1] + c[1]) * _dims[0] + c[0]);
    };

    // Blocks wider than a cell are split by the cell of each point.
    std::vector<PendingBlock> blocks;
    blocks.reserve(pending.size());
    for (const PendingBlock& block : pending) {
        const Vector3 size = block.bounds.Size();
        if (size.x <= _cellSize && size.y <= _cellSize && size.z <= _cellSize) {
            blocks.push_back(block);
            continue;
        }
        std::vector<std::pair<uint32_t, uint32_t>> bySlotCell; // cell, slot
        for (uint32_t slot = 0; slot < BlockSlots; ++slot)
            if (block.sample[slot] >= 0)
                bySlotCell.push_back({cellOf(samples[static_cast<size_t>(block.sample[slot])].point), slot});
        std::sort(bySlotCell.begin(), bySlotCell.end());
        for (size_t k = 0; k < bySlotCell.size();) {
            PendingBlock part{block.column, block.row, {}, {}};
            part.sample.fill(-1);
            for (const uint32_t cell = bySlotCell[k].first; k < bySlotCell.size() && bySlotCell[k].first == cell; ++k) {
                const int32_t s = block.sample[bySlotCell[k].second];
                part.sample[bySlotCell[k].second] = s;
                part.bounds.Encapsulate(samples[static_cast<size_t>(s)].point);
            }
            blocks.push_back(part);
        }
    }

    // File the blocks cell by cell (a stable counting sort keeps the texture's order within a cell).
    const size_t cellCount = static_cast<size_t>(_dims[0]) * _dims[1] * _dims[2];
    std::vector<uint32_t> cellOfBlock(blocks.size());
    _cellStart.assign(cellCount + 1, 0);
    for (size_t b = 0; b < blocks.size(); ++b) {
        cellOfBlock[b] = cellOf(blocks[b].bounds.Center());
        ++_cellStart[cellOfBlock[b] + 1];
    }
    std::partial_sum(_cellStart.begin(), _cellStart.end(), _cellStart.begin());
    std::vector<uint32_t> slotOfBlock(blocks.size());
    {
        std::vector<uint32_t> next(_cellStart.begin(), _cellStart.end() - 1);
        for (size_t b = 0; b < blocks.size(); ++b)
            slotOfBlock[b] = next[cellOfBlock[b]]++;
    }

    _blocks.resize(blocks.size());
    for (std::vector<float>* axis : {&_ballX, &_ballY, &_ballZ, &_ballRadius})
        axis->assign(blocks.size() + Padding, 0.0f);
    _blockRecords.assign(blocks.size() + 1, 0);
    _offsets.assign(blocks.size() * 3 * BlockSlots, 0);
    _normals.assign(blocks.size() * BlockSlots, 0);
    for (size_t b = 0; b < blocks.size(); ++b) {
        const PendingBlock& from = blocks[b];
        const uint32_t at = slotOfBlock[b];
        Block& block = _blocks[at];
        block.base = from.bounds.min;
        block.column = from.column;
        block.row = from.row;
        std::fill(std::begin(block.covered), std::end(block.covered), uint8_t{0});
        const float toSteps = 1.0f / _step;
        uint16_t* offsets = _offsets.data() + size_t{at} * 3 * BlockSlots;
        uint32_t* normals = _normals.data() + size_t{at} * BlockSlots;
        uint32_t count = 0;
        for (uint32_t slot = 0; slot < BlockSlots; ++slot) {
            if (from.sample[slot] < 0) continue;
            const SurfaceSample& s = samples[static_cast<size_t>(from.sample[slot])];
            const Vector3 q = (s.point - block.base) * toSteps;
            for (uint32_t axis = 0; axis < 3; ++axis)
                offsets[axis * BlockSlots + slot] =
                    static_cast<uint16_t>(std::clamp(q[static_cast<int>(axis)], 0.0f, 65535.0f) + 0.5f);
            normals[slot] = EncodeNormal(s.normal);
            block.covered[slot / BlockColumns] |= static_cast<uint8_t>(1u << (slot % BlockColumns));
            ++count;
        }
        // Decoded points round to within half a step of the bounds.
        const Vector3 half = from.bounds.Extents() + Vector3(0.5f * _step);
        const Vector3 centre = from.bounds.Center();
        _ballX[at] = centre.x;
        _ballY[at] = centre.y;
        _ballZ[at] = centre.z;
        _ballRadius[at] = glm::length(half) * (1.0f + 1e-5f);
        _blockRecords[at + 1] = count;
    }
    std::partial_sum(_blockRecords.begin(), _blockRecords.end(), _blockRecords.begin());
    _size = _blockRecords.back();
}

size_t SurfacePointGrid::BlockOf(size_t record) const {
    auto it = std::upper_bound(_blockRecords.begin(), _blockRecords.end(), static_cast<uint32_t>(record));
    return static_cast<size_t>(it - _blockRecords.begin()) - 1;
}

uint32_t SurfacePointGrid::SlotOf(size_t block, size_t record) const {
    uint32_t rank = static_cast<uint32_t>(record - _blockRecords[block]);
    const Block& b = _blocks[block];
    for (uint32_t slot = 0;; ++slot)
        if (b.covered[slot / BlockColumns] >> (slot % BlockColumns) & 1u && rank-- == 0) return slot;
}

uint32_t SurfacePointGrid::Texel(size_t record) const {
    const size_t block = BlockOf(record);
    const uint32_t slot = SlotOf(block, record);
    const Block& b = _blocks[block];
    return (b.row + slot / BlockColumns) * _width + b.column + slot % BlockColumns;
}

Vector3 SurfacePointGrid::Normal(size_t record) const {
    const size_t block = BlockOf(record);
    return DecodeNormal(_normals[block * BlockSlots + SlotOf(block, record)]);
}

Vector3 SurfacePointGrid::Point(size_t record) const {
    const size_t block = BlockOf(record);
    const uint32_t slot = SlotOf(block, record);
    const uint16_t* offsets = BlockOffsets(static_cast<uint32_t>(block));
    const Vector3 offset(static_cast<float>(offsets[slot]), static_cast<float>(offsets[BlockSlots + slot]),
                         static_cast<float>(offsets[2 * BlockSlots + slot]));
    return _blocks[block].base + offset * _step;
}

size_t SurfacePointGrid::ByteSize() const {
    return (_cellStart.size() + _blockRecords.size()) * sizeof(uint32_t) +
           _blocks.size() * (BytesPerBlockBall + BytesPerBlockHeader + BytesPerBlockPoints + BytesPerBlockNormals);
}

} // namespace Engine
