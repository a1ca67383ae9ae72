#include "engine/paint/SurfacePointGrid.h"

#include <algorithm>

namespace Engine {

namespace {

// At most one cell per four points keeps the cell table under a byte per record.
constexpr size_t PointsPerCellBudget = 4;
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
    for (size_t c = 0; c < cellCount; ++c)
        _cellStart[c + 1] += _cellStart[c];

    // Counting sort: within a cell records keep texel order, which keeps texture writes local.
    _x.resize(samples.size());
    _y.resize(samples.size());
    _z.resize(samples.size());
    _normals.resize(samples.size());
    _texels.resize(samples.size());
    std::vector<uint32_t> next(_cellStart.begin(), _cellStart.end() - 1);
    for (size_t i = 0; i < samples.size(); ++i) {
        int c[3];
        cellOf(samples[i].point, c);
        uint32_t r = next[cells[i]]++;
        Vector3 local = (samples[i].point - CellBase(c[0], c[1], c[2])) * inverseCell;
        _x[r] = ToUnorm16(local.x);
        _y[r] = ToUnorm16(local.y);
        _z[r] = ToUnorm16(local.z);
        _normals[r] = EncodeNormal(samples[i].normal);
        _texels[r] = (samples[i].texel % _width) | (samples[i].texel / _width) << 16;
    }
}

Vector3 SurfacePointGrid::Normal(size_t record) const {
    return DecodeNormal(_normals[record]);
}

Vector3 SurfacePointGrid::Point(size_t record) const {
    auto it = std::upper_bound(_cellStart.begin(), _cellStart.end(), static_cast<uint32_t>(record));
    size_t cell = static_cast<size_t>(it - _cellStart.begin()) - 1;
    int x = static_cast<int>(cell % _dims[0]);
    int y = static_cast<int>((cell / _dims[0]) % _dims[1]);
    int z = static_cast<int>(cell / (static_cast<size_t>(_dims[0]) * _dims[1]));
    return Decode(CellBase(x, y, z), record);
}

size_t SurfacePointGrid::ByteSize() const {
    return _cellStart.size() * sizeof(uint32_t) + 3 * _x.size() * sizeof(uint16_t) +
           _normals.size() * sizeof(uint32_t) + _texels.size() * sizeof(uint32_t);
}

} // namespace Engine
