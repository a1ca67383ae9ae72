#include "engine/paint/SurfacePointGrid.h"

#include <algorithm>

namespace Engine {

namespace {

// At most one cell per sixteen points: a stamp visits few cells and long runs, and the cell tables
// stay under a byte per record.
constexpr size_t PointsPerCellBudget = 16;
constexpr int MaxCellsPerAxis = 1024;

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

} // namespace

SurfacePointGrid::SurfacePointGrid(const std::vector<SurfaceSample>& samples, uint32_t width)
    : _width(std::clamp<uint32_t>(width, 1, 1u << 16)) {
    if (samples.empty()) return;
    for (const SurfaceSample& s : samples)
        _bounds.Encapsulate(s.point);
    _origin = _bounds.min;
    Vector3 extent = _bounds.Size();
    float largest = std::max({extent.x, extent.y, extent.z});

    // The finest cells whose count stays within budget (flat surfaces get fine cells, bulky ones
    // coarser cells), grown geometrically since the budget is only an order of magnitude.
    size_t budget = std::max<size_t>(1, samples.size() / PointsPerCellBudget);
    auto cellsFor = [&](float size, int* dims) {
        size_t total = 1;
        for (int axis = 0; axis < 3; ++axis) {
            dims[axis] = std::clamp(static_cast<int>(std::ceil(extent[axis] / size)), 1, MaxCellsPerAxis);
            total *= static_cast<size_t>(dims[axis]);
        }
        return total;
    };
    if (largest > 0.0f) {
        _cellSize = largest / MaxCellsPerAxis;
        while (cellsFor(_cellSize, _dims) > budget)
            _cellSize *= 1.1f;
    } else {
        _cellSize = 1.0f;
        cellsFor(_cellSize, _dims);
    }
    _step = _cellSize / 65535.0f;

    size_t cellCount = static_cast<size_t>(_dims[0]) * _dims[1] * _dims[2];
    _cellStart.assign(cellCount + 1, 0);
    const float inverseCell = 1.0f / _cellSize;
    // Points lie inside the bounds, so the offset is never negative and truncation is floor.
    auto cellOf = [&](const Vector3& point, int* c) {
        for (int axis = 0; axis < 3; ++axis) {
            float f = std::max(0.0f, (point[axis] - _origin[axis]) * inverseCell);
            c[axis] = std::min(static_cast<int>(f), _dims[axis] - 1);
        }
        return static_cast<uint32_t>((static_cast<size_t>(c[2]) * _dims[1] + c[1]) * _dims[0] + c[0]);
    };
    std::vector<uint32_t> cells(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        int c[3];
        cells[i] = cellOf(samples[i].point, c);
        ++_cellStart[cells[i] + 1];
    }
    for (size_t c = 0; c < cellCount; ++c) {
        _largestCell = std::max(_largestCell, _cellStart[c + 1]);
        _cellStart[c + 1] += _cellStart[c];
    }

    // A stable counting sort by cell; the records are filled in the samples' order, which reads
    // the samples as a stream.
    _size = samples.size();
    std::vector<uint32_t> recordOf(samples.size());
    {
        std::vector<uint32_t> next(_cellStart.begin(), _cellStart.end() - 1);
        for (size_t i = 0; i < samples.size(); ++i)
            recordOf[i] = next[cells[i]]++;
    }

    _offsets.assign(3 * _size + Padding, 0);
    _normals.assign(_size + Padding, 0);
    _cellRuns.assign(cellCount + 1, 0);
    std::vector<uint32_t> texelOf(_size);
    for (size_t i = 0; i < samples.size(); ++i) {
        const SurfaceSample& sample = samples[i];
        const uint32_t r = recordOf[i], begin = _cellStart[cells[i]], n = _cellStart[cells[i] + 1] - begin;
        int cell[3];
        cellOf(sample.point, cell);
        const Vector3 local = (sample.point - CellBase(cell[0], cell[1], cell[2])) * inverseCell;
        uint16_t* offsets = _offsets.data() + 3 * size_t{begin};
        offsets[r - begin] = ToUnorm16(local.x);
        offsets[n + r - begin] = ToUnorm16(local.y);
        offsets[2 * n + r - begin] = ToUnorm16(local.z);
        _normals[r] = EncodeNormal(sample.normal);
        texelOf[r] = sample.texel;
    }
    // Each cell in texel order (bakes hand samples over nearly so), which turns its texels into
    // runs along rows.
    std::vector<uint64_t> keys;
    std::vector<uint16_t> offsetsBefore;
    std::vector<uint32_t> normalsBefore;
    for (size_t c = 0; c < cellCount; ++c) {
        const uint32_t begin = _cellStart[c], n = _cellStart[c + 1] - begin;
        if (std::is_sorted(texelOf.begin() + begin, texelOf.begin() + begin + n)) continue;
        keys.resize(n);
        for (uint32_t k = 0; k < n; ++k)
            keys[k] = static_cast<uint64_t>(texelOf[begin + k]) << 32 | k;
        std::sort(keys.begin(), keys.end());
        uint16_t* offsets = _offsets.data() + 3 * size_t{begin};
        offsetsBefore.assign(offsets, offsets + 3 * n);
        normalsBefore.assign(_normals.begin() + begin, _normals.begin() + begin + n);
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t from = static_cast<uint32_t>(keys[k]);
            for (uint32_t axis = 0; axis < 3; ++axis)
                offsets[axis * n + k] = offsetsBefore[axis * n + from];
            _normals[begin + k] = normalsBefore[from];
            texelOf[begin + k] = static_cast<uint32_t>(keys[k] >> 32);
        }
    }
    constexpr uint32_t LongestRun = 0xffffu;
    for (size_t c = 0; c < cellCount; ++c) {
        _cellRuns[c] = static_cast<uint32_t>(_runPositions.size());
        for (uint32_t r = _cellStart[c]; r < _cellStart[c + 1]; ++r) {
            const uint32_t texel = texelOf[r], column = texel % _width, row = texel / _width;
            // The next texel of the same row extends the run; anything else starts one.
            const bool extends = r > _cellStart[c] && texel == texelOf[r - 1] + 1 && column != 0 &&
                                 _runLengths.back() < LongestRun;
            if (extends) {
                ++_runLengths.back();
            } else {
                _runPositions.push_back(column | row << 16);
                _runLengths.push_back(1);
            }
        }
    }
    _cellRuns[cellCount] = static_cast<uint32_t>(_runPositions.size());
    _runPositions.shrink_to_fit();
    _runLengths.shrink_to_fit();
}

size_t SurfacePointGrid::CellOf(size_t record) const {
    auto it = std::upper_bound(_cellStart.begin(), _cellStart.end(), static_cast<uint32_t>(record));
    return static_cast<size_t>(it - _cellStart.begin()) - 1;
}

uint32_t SurfacePointGrid::Texel(size_t record) const {
    const size_t cell = CellOf(record);
    uint32_t first = _cellStart[cell];
    for (uint32_t run = _cellRuns[cell];; ++run) {
        if (record < first + _runLengths[run]) {
            const uint32_t position = _runPositions[run];
            return (position >> 16) * _width + (position & 0xffffu) + static_cast<uint32_t>(record - first);
        }
        first += _runLengths[run];
    }
}

Vector3 SurfacePointGrid::Normal(size_t record) const {
    return DecodeNormal(_normals[record]);
}

Vector3 SurfacePointGrid::Point(size_t record) const {
    const size_t cell = CellOf(record);
    int x = static_cast<int>(cell % _dims[0]);
    int y = static_cast<int>((cell / _dims[0]) % _dims[1]);
    int z = static_cast<int>(cell / (static_cast<size_t>(_dims[0]) * _dims[1]));
    return Decode(CellBase(x, y, z), _cellStart[cell], _cellStart[cell + 1], static_cast<uint32_t>(record));
}

Vector3 SurfacePointGrid::Offset(size_t record) const {
    const size_t cell = CellOf(record);
    return (Decode(Vector3(0.0f), _cellStart[cell], _cellStart[cell + 1], static_cast<uint32_t>(record))) /
           _step;
}

size_t SurfacePointGrid::ByteSize() const {
    return (_cellStart.size() + _cellRuns.size()) * sizeof(uint32_t) + _offsets.size() * sizeof(uint16_t) +
           _normals.size() * sizeof(uint32_t) + _runPositions.size() * BytesPerRun;
}

} // namespace Engine
