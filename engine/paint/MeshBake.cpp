#include "engine/paint/MeshBake.h"

#include "engine/services/Log.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace Engine {

namespace {

// UVs snap to 1/256 texel, as GPU rasterisers do; edge functions are then exact in 64 bits.
constexpr int64_t Sub = 256;
constexpr int64_t HalfSub = Sub / 2;

int64_t FloorDiv(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

struct FixedPoint {
    int64_t x, y;
    bool operator==(const FixedPoint&) const = default;
};

struct Edge {
    FixedPoint from, to;
    bool operator==(const Edge&) const = default;
};

struct EdgeHash {
    size_t operator()(const Edge& e) const {
        uint64_t h = static_cast<uint64_t>(e.from.x) * 0x9e3779b97f4a7c15ull;
        h ^= static_cast<uint64_t>(e.from.y) + 0x7f4a7c159e3779b9ull + (h << 6) + (h >> 2);
        h ^= static_cast<uint64_t>(e.to.x) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h ^= static_cast<uint64_t>(e.to.y) + 0x7f4a7c159e3779b9ull + (h << 6) + (h >> 2);
        return static_cast<size_t>(h);
    }
};

Edge Undirected(const FixedPoint& a, const FixedPoint& b) {
    bool ordered = a.x < b.x || (a.x == b.x && a.y < b.y);
    return ordered ? Edge{a, b} : Edge{b, a};
}

// A triangle in fixed-point texel space, wound so that its doubled area is positive.
struct RasterTriangle {
    FixedPoint p[3];
    uint32_t vertex[3];
    int64_t area2;
};

// Edge function of the edge from a to b: positive on the inner side of a positively wound triangle.
int64_t EdgeFunction(const FixedPoint& a, const FixedPoint& b, int64_t px, int64_t py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Which edges own the texel centres lying exactly on them. Any rule works that gives an edge and its
// reverse opposite answers, since the two triangles sharing an edge walk it in opposite directions.
bool OwnsCentresOnEdge(const FixedPoint& a, const FixedPoint& b) {
    int64_t dx = b.x - a.x, dy = b.y - a.y;
    return dy < 0 || (dy == 0 && dx > 0);
}

struct Barycentric {
    double a, b, c;
};

// Closest point of the triangle to q, as weights (after Ericson, Real-Time Collision Detection 5.1.5).
Barycentric ClosestOnTriangle(const RasterTriangle& t, double qx, double qy) {
    auto sub = [](double x0, double y0, double x1, double y1) { return std::pair{x0 - x1, y0 - y1}; };
    auto dot = [](std::pair<double, double> u, std::pair<double, double> v) {
        return u.first * v.first + u.second * v.second;
    };
    double ax = static_cast<double>(t.p[0].x), ay = static_cast<double>(t.p[0].y);
    double bx = static_cast<double>(t.p[1].x), by = static_cast<double>(t.p[1].y);
    double cx = static_cast<double>(t.p[2].x), cy = static_cast<double>(t.p[2].y);
    auto ab = sub(bx, by, ax, ay), ac = sub(cx, cy, ax, ay), ap = sub(qx, qy, ax, ay);
    double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return {1, 0, 0};
    auto bp = sub(qx, qy, bx, by);
    double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return {0, 1, 0};
    double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        double v = d1 / (d1 - d3);
        return {1 - v, v, 0};
    }
    auto cp = sub(qx, qy, cx, cy);
    double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return {0, 0, 1};
    double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        double w = d2 / (d2 - d6);
        return {1 - w, 0, w};
    }
    double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return {0, 1 - w, w};
    }
    double denom = 1.0 / (va + vb + vc);
    double v = vb * denom, w = vc * denom;
    return {1 - v - w, v, w};
}

class SampleMaker {
public:
    explicit SampleMaker(const Mesh& mesh)
        : _mesh(mesh), _hasNormals(mesh.Normals().size() == mesh.VertexCount()) {}

    // Fills s in place: samples are many, and a copy through the stack costs more than the maths.
    void Make(SurfaceSample& s, uint32_t texel, const RasterTriangle& t, const Barycentric& w,
              const Vector3& faceNormal) const {
        const auto& positions = _mesh.Positions();
        s.texel = texel;
        const float wa = static_cast<float>(w.a), wb = static_cast<float>(w.b), wc = static_cast<float>(w.c);
        s.point = positions[t.vertex[0]] * wa + positions[t.vertex[1]] * wb + positions[t.vertex[2]] * wc;
        s.normal = faceNormal;
        if (_hasNormals) {
            const auto& normals = _mesh.Normals();
            Vector3 n = normals[t.vertex[0]] * wa + normals[t.vertex[1]] * wb + normals[t.vertex[2]] * wc;
            float length = glm::length(n);
            if (length > 1e-8f) s.normal = n / length;
        }
    }

private:
    const Mesh& _mesh;
    bool _hasNormals;
};

} // namespace

MeshBake::MeshBake(const Mesh& mesh, int width, int height) : _meshRevision(mesh.Revision()) {
    if (width < 1 || height < 1 || width > MaxSize || height > MaxSize) {
        Log::Error("MeshBake: size " + std::to_string(width) + " x " + std::to_string(height) +
                   " is outside 1.." + std::to_string(MaxSize));
        return;
    }
    _coverage = CoverageMask(width, height);
    if (std::string problem = mesh.Problem(); !problem.empty()) {
        Log::Error("MeshBake: unusable mesh: " + problem);
        return;
    }
    if (mesh.Uvs().empty() && mesh.VertexCount() > 0) {
        Log::Error("MeshBake: the mesh has no UVs");
        return;
    }

    const auto& positions = mesh.Positions();
    const auto& uvs = mesh.Uvs();
    auto toFixed = [&](const Vector2& uv) {
        return FixedPoint{std::llround(static_cast<double>(uv.x) * width * Sub),
                          std::llround(static_cast<double>(uv.y) * height * Sub)};
    };

    // Far-off or broken UVs are bad content, and would overflow the fixed-point maths.
    auto usable = [](const Vector2& uv) {
        return std::isfinite(uv.x) && std::isfinite(uv.y) && std::fabs(uv.x - 0.5f) < 8.0f &&
               std::fabs(uv.y - 0.5f) < 8.0f;
    };
    std::vector<RasterTriangle> triangles;
    std::vector<Vector3> faceNormals;
    triangles.reserve(mesh.TriangleCount());
    size_t unusable = 0;
    double area2 = 0.0; // of all triangles in square subtexels, doubled
    for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
        uint32_t i0, i1, i2;
        if (!mesh.TriangleCorners(t, i0, i1, i2)) continue;
        if (!usable(uvs[i0]) || !usable(uvs[i1]) || !usable(uvs[i2])) {
            ++unusable;
            continue;
        }
        RasterTriangle r{{toFixed(uvs[i0]), toFixed(uvs[i1]), toFixed(uvs[i2])}, {i0, i1, i2}, 0};
        r.area2 = EdgeFunction(r.p[0], r.p[1], r.p[2].x, r.p[2].y);
        if (r.area2 == 0) continue; // no texels to give
        if (r.area2 < 0) {
            std::swap(r.p[1], r.p[2]);
            std::swap(r.vertex[1], r.vertex[2]);
            r.area2 = -r.area2;
        }
        Vector3 n = glm::cross(positions[i1] - positions[i0], positions[i2] - positions[i0]);
        float length = glm::length(n);
        faceNormals.push_back(length > 0.0f ? n / length : Vectors::Up);
        area2 += static_cast<double>(r.area2);
        triangles.push_back(r);
    }

    if (unusable > 0)
        Log::Warning("MeshBake: skipped " + std::to_string(unusable) +
                     " triangles with UVs that are not finite or far outside [0, 1]");

    SampleMaker maker(mesh);
    std::vector<SurfaceSample> samples;
    // About a sample per texel of UV area, and a margin for the rims: growing the vector would copy
    // it, and touch twice the memory.
    const double texels = static_cast<double>(width) * height;
    samples.reserve(static_cast<size_t>(std::min(texels, area2 / (2.0 * Sub * Sub) * 1.1 + 1024.0)));
    const int64_t lastX = width - 1, lastY = height - 1;

    // Texel centres inside triangles.
    for (size_t t = 0; t < triangles.size(); ++t) {
        const RasterTriangle& tri = triangles[t];
        int64_t minX = std::min({tri.p[0].x, tri.p[1].x, tri.p[2].x});
        int64_t maxX = std::max({tri.p[0].x, tri.p[1].x, tri.p[2].x});
        int64_t minY = std::min({tri.p[0].y, tri.p[1].y, tri.p[2].y});
        int64_t maxY = std::max({tri.p[0].y, tri.p[1].y, tri.p[2].y});
        // Texels whose centre 256 x + 128 lies in [min, max].
        int64_t x0 = std::max<int64_t>(0, FloorDiv(minX - HalfSub + Sub - 1, Sub));
        int64_t x1 = std::min(lastX, FloorDiv(maxX - HalfSub, Sub));
        int64_t y0 = std::max<int64_t>(0, FloorDiv(minY - HalfSub + Sub - 1, Sub));
        int64_t y1 = std::min(lastY, FloorDiv(maxY - HalfSub, Sub));
        if (x0 > x1 || y0 > y1) continue;

        // Edge k is opposite vertex k, so its function is that vertex's unnormalised weight.
        const FixedPoint* p = tri.p;
        const FixedPoint from[3] = {p[1], p[2], p[0]}, to[3] = {p[2], p[0], p[1]};
        int64_t bias[3], stepX[3];
        for (int k = 0; k < 3; ++k) {
            bias[k] = OwnsCentresOnEdge(from[k], to[k]) ? 0 : -1;
            stepX[k] = -(to[k].y - from[k].y) * Sub;
        }
        double invArea = 1.0 / static_cast<double>(tri.area2);
        for (int64_t y = y0; y <= y1; ++y) {
            int64_t py = y * Sub + HalfSub, px = x0 * Sub + HalfSub;
            int64_t e[3];
            for (int k = 0; k < 3; ++k)
                e[k] = EdgeFunction(from[k], to[k], px, py);
            for (int64_t x = x0; x <= x1; ++x) {
                if (e[0] + bias[0] >= 0 && e[1] + bias[1] >= 0 && e[2] + bias[2] >= 0) {
                    size_t texel = static_cast<size_t>(y * width + x);
                    if (_coverage.IsCovered(texel)) {
                        ++_overlapping;
                    } else {
                        _coverage.Set(texel);
                        Barycentric w{e[0] * invArea, e[1] * invArea, e[2] * invArea};
                        maker.Make(samples.emplace_back(), static_cast<uint32_t>(texel), tri, w,
                                   faceNormals[t]);
                    }
                }
                for (int k = 0; k < 3; ++k)
                    e[k] += stepX[k];
            }
        }
    }

    // Free texels that a border triangle partly covers get the nearest point of the nearest such
    // triangle. Only triangles with an unshared edge can reach outside their island.
    std::unordered_map<Edge, int, EdgeHash> edgeUse;
    edgeUse.reserve(triangles.size() * 2);
    for (const RasterTriangle& tri : triangles) {
        for (int k = 0; k < 3; ++k)
            ++edgeUse[Undirected(tri.p[k], tri.p[(k + 1) % 3])];
    }
    struct Rim {
        double distance2;
        SurfaceSample sample;
    };
    std::unordered_map<uint32_t, Rim> rims;
    for (size_t t = 0; t < triangles.size(); ++t) {
        const RasterTriangle& tri = triangles[t];
        bool border = false;
        for (int k = 0; k < 3; ++k)
            border = border || edgeUse[Undirected(tri.p[k], tri.p[(k + 1) % 3])] == 1;
        if (!border) continue;

        int64_t minX = std::min({tri.p[0].x, tri.p[1].x, tri.p[2].x});
        int64_t maxX = std::max({tri.p[0].x, tri.p[1].x, tri.p[2].x});
        int64_t minY = std::min({tri.p[0].y, tri.p[1].y, tri.p[2].y});
        int64_t maxY = std::max({tri.p[0].y, tri.p[1].y, tri.p[2].y});
        // Texels whose square [256 x, 256 x + 256] overlaps [min, max] by more than a line.
        int64_t x0 = std::max<int64_t>(0, FloorDiv(minX, Sub));
        int64_t x1 = std::min(lastX, FloorDiv(maxX + Sub - 1, Sub) - 1);
        int64_t y0 = std::max<int64_t>(0, FloorDiv(minY, Sub));
        int64_t y1 = std::min(lastY, FloorDiv(maxY + Sub - 1, Sub) - 1);

        const FixedPoint* p = tri.p;
        const FixedPoint from[3] = {p[1], p[2], p[0]}, to[3] = {p[2], p[0], p[1]};
        int64_t reach[3];
        for (int k = 0; k < 3; ++k)
            reach[k] = HalfSub * (std::llabs(to[k].x - from[k].x) + std::llabs(to[k].y - from[k].y));
        for (int64_t y = y0; y <= y1; ++y) {
            for (int64_t x = x0; x <= x1; ++x) {
                size_t texel = static_cast<size_t>(y * width + x);
                if (_coverage.IsCovered(texel)) continue;
                int64_t px = x * Sub + HalfSub, py = y * Sub + HalfSub;
                // Separating axes: the square's corner furthest inside each edge must be inside it.
                bool overlaps = true;
                for (int k = 0; k < 3 && overlaps; ++k)
                    overlaps = EdgeFunction(from[k], to[k], px, py) + reach[k] > 0;
                if (!overlaps) continue;
                Barycentric w = ClosestOnTriangle(tri, static_cast<double>(px), static_cast<double>(py));
                double cx = w.a * p[0].x + w.b * p[1].x + w.c * p[2].x - px;
                double cy = w.a * p[0].y + w.b * p[1].y + w.c * p[2].y - py;
                double d2 = cx * cx + cy * cy;
                auto it = rims.find(static_cast<uint32_t>(texel));
                if (it != rims.end() && it->second.distance2 <= d2) continue;
                Rim& rim = it != rims.end() ? it->second : rims[static_cast<uint32_t>(texel)];
                rim.distance2 = d2;
                maker.Make(rim.sample, static_cast<uint32_t>(texel), tri, w, faceNormals[t]);
            }
        }
    }
    std::vector<SurfaceSample> rimSamples;
    rimSamples.reserve(rims.size());
    for (const auto& [texel, rim] : rims) {
        _coverage.Set(texel);
        rimSamples.push_back(rim.sample);
    }
    std::sort(rimSamples.begin(), rimSamples.end(),
              [](const auto& a, const auto& b) { return a.texel < b.texel; });
    samples.insert(samples.end(), rimSamples.begin(), rimSamples.end());

    _points = SurfacePointGrid(samples, static_cast<uint32_t>(width));
}

} // namespace Engine
