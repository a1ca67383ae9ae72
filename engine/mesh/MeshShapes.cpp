#include "engine/mesh/MeshShapes.h"

#include "engine/math/Mathf.h"
#include "engine/services/Log.h"

#include <algorithm>
#include <glm/matrix.hpp>
#include <cmath>
#include <mutex>
#include <numeric>
#include <unordered_map>

namespace Engine {

namespace {

struct MeshBuilder {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices;

    uint32_t Vertex(const Vector3& position, const Vector3& normal, const Vector2& uv) {
        positions.push_back(position);
        normals.push_back(normal);
        uvs.push_back(uv);
        return static_cast<uint32_t>(positions.size() - 1);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }

    // A grid of (columns + 1) x (rows + 1) vertices, first index at base, laid out column-major along
    // "right" and "up" of a face seen from outside (right = cross(normal, up)).
    void GridTriangles(uint32_t base, int columns, int rows) {
        auto at = [&](int i, int j) { return base + static_cast<uint32_t>(i * (rows + 1) + j); };
        for (int i = 0; i < columns; ++i) {
            for (int j = 0; j < rows; ++j) {
                Triangle(at(i, j), at(i, j + 1), at(i + 1, j + 1));
                Triangle(at(i, j), at(i + 1, j + 1), at(i + 1, j));
            }
        }
    }

    Mesh Finish() {
        return Mesh(std::move(positions), std::move(indices), std::move(normals), std::move(uvs));
    }
};

struct IslandLayout {
    float scale = 0.0f; // UV units per metre, shared by every island
    std::vector<Vector2> origins;
};

// Shelf packing (islands by decreasing height) at the largest shared scale that fits, found by
// bisection. Islands are never rotated, so every face keeps its upright texture orientation.
IslandLayout PackIslands(const std::vector<Vector2>& sizes, float gutter) {
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a].y > sizes[b].y; });

    std::vector<Vector2> origins(sizes.size());
    auto fits = [&](double s) {
        double x = gutter, y = gutter, shelf = 0.0;
        for (size_t i : order) {
            double w = s * sizes[i].x, h = s * sizes[i].y;
            if (x + w + gutter > 1.0 && x > gutter) {
                y += shelf + gutter;
                x = gutter;
                shelf = 0.0;
            }
            if (x + w + gutter > 1.0) return false;
            origins[i] = {static_cast<float>(x), static_cast<float>(y)};
            x += w + gutter;
            shelf = std::max(shelf, h);
        }
        return y + shelf + gutter <= 1.0;
    };
    double largest = 0.0;
    for (const Vector2& size : sizes)
        largest = std::max({largest, static_cast<double>(size.x), static_cast<double>(size.y)});
    double lo = 0.0, hi = (1.0 - 2.0 * gutter) / largest;
    if (fits(hi)) {
        lo = hi;
    } else {
        for (int i = 0; i < 48; ++i) {
            double mid = 0.5 * (lo + hi);
            (fits(mid) ? lo : hi) = mid;
        }
    }
    // Shave a hair off so float rounding of origin + scale * size stays inside the gutter.
    lo *= 1.0 - 1e-6;
    fits(lo);
    return {static_cast<float>(lo), origins};
}

struct AxisSample {
    float position; // on the flat face before rounding
    float arc;      // distance along the surface from the face centre
};

// Samples across one axis of a face: the flat part from -inner to inner in flatSteps, then each
// rounded band in bandSteps, spaced by tan so the steps are equal angles on the arc. A band covers
// 45 degrees: the other half of the edge belongs to the neighbouring face.
std::vector<AxisSample> FaceAxisSamples(float half, float radius, int flatSteps, int bandSteps) {
    float inner = std::max(0.0f, half - radius);
    bool hasBand = radius > 1e-6f * half;
    bool hasFlat = inner > 1e-6f * half;
    std::vector<AxisSample> samples;
    auto band = [&](int k, float sign) {
        if (k == bandSteps) return AxisSample{sign * half, sign * (inner + radius * Mathf::Pi * 0.25f)};
        float angle = Mathf::Pi * 0.25f * static_cast<float>(k) / static_cast<float>(bandSteps);
        return AxisSample{sign * (inner + radius * std::tan(angle)), sign * (inner + radius * angle)};
    };
    if (hasBand) {
        for (int k = bandSteps; k >= 1; --k)
            samples.push_back(band(k, -1.0f));
    }
    if (hasFlat) {
        for (int j = 0; j <= flatSteps; ++j) {
            float t = -inner + 2.0f * inner * static_cast<float>(j) / static_cast<float>(flatSteps);
            samples.push_back({t, t});
        }
    } else {
        samples.push_back({0.0f, 0.0f});
    }
    if (hasBand) {
        for (int k = 1; k <= bandSteps; ++k)
            samples.push_back(band(k, 1.0f));
    }
    return samples;
}

struct BoxFace {
    Vector3 normal;
    Vector3 up;
};

// Order: +X, -X, +Y, -Y, +Z, -Z. Side faces are upright; the top and bottom have +Z up.
constexpr BoxFace BoxFaces[6] = {{{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},
                                 {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}};

float Along(const Vector3& axis, const Vector3& half) {
    return std::fabs(glm::dot(axis, half));
}

// Box and rounded box share this: each face is a grid on the box surface; with a radius, every
// vertex is pushed onto the rounded surface (the inner box grown by radius along the direction from
// the inner box to the vertex), and UVs follow the distance along that surface.
Mesh BuildBoxLike(const Vector3& size, float radius, int flatSteps, int bandSteps) {
    Vector3 half = size * 0.5f;
    Vector3 inner = glm::max(half - Vector3(radius), Vector3(0.0f));

    std::vector<std::vector<AxisSample>> across(6), upward(6);
    std::vector<Vector2> islandSizes(6);
    for (int f = 0; f < 6; ++f) {
        const BoxFace& face = BoxFaces[f];
        Vector3 right = glm::cross(face.normal, face.up);
        across[f] = FaceAxisSamples(Along(right, half), radius, flatSteps, bandSteps);
        upward[f] = FaceAxisSamples(Along(face.up, half), radius, flatSteps, bandSteps);
        islandSizes[f] = {2.0f * across[f].back().arc, 2.0f * upward[f].back().arc};
    }
    IslandLayout layout = PackIslands(islandSizes, MeshShapes::UvGutter);

    MeshBuilder builder;
    for (int f = 0; f < 6; ++f) {
        const BoxFace& face = BoxFaces[f];
        Vector3 right = glm::cross(face.normal, face.up);
        Vector3 centre = face.normal * Along(face.normal, half);
        Vector2 halfArc = islandSizes[f] * 0.5f;
        uint32_t base = static_cast<uint32_t>(builder.positions.size());
        for (const AxisSample& a : across[f]) {
            for (const AxisSample& b : upward[f]) {
                Vector3 onBox = centre + right * a.position + face.up * b.position;
                Vector3 position = onBox;
                Vector3 normal = face.normal;
                if (radius > 0.0f) {
                    Vector3 core = glm::clamp(onBox, -inner, inner);
                    Vector3 out = onBox - core;
                    float length = glm::length(out);
                    if (length > 0.0f) {
                        normal = out / length;
                        position = core + normal * radius;
                    }
                }
                Vector2 local{a.arc + halfArc.x, b.arc + halfArc.y};
                builder.Vertex(position, normal, layout.origins[f] + local * layout.scale);
            }
        }
        builder.GridTriangles(base, static_cast<int>(across[f].size()) - 1,
                              static_cast<int>(upward[f].size()) - 1);
    }
    return builder.Finish();
}

Mesh BuildCylinder(float radius, float height, int segments, bool caps, int rows) {
    float circumference = 2.0f * Mathf::Pi * radius;
    std::vector<Vector2> islandSizes{{circumference, height}};
    if (caps) islandSizes.insert(islandSizes.end(), 2, Vector2(2.0f * radius));
    IslandLayout layout = PackIslands(islandSizes, MeshShapes::UvGutter);

    MeshBuilder builder;
    float halfHeight = 0.5f * height;
    // The angle runs from +X towards +Z, which is to the right seen from outside, so U is not mirrored.
    auto rim = [&](int i) {
        float angle = 2.0f * Mathf::Pi * static_cast<float>(i) / static_cast<float>(segments);
        return Vector3(std::cos(angle), 0.0f, std::sin(angle));
    };
    uint32_t base = 0;
    for (int i = 0; i <= segments; ++i) {
        Vector3 direction = i == segments ? rim(0) : rim(i);
        for (int j = 0; j <= rows; ++j) {
            float t = static_cast<float>(j) / static_cast<float>(rows);
            Vector3 position = direction * radius + Vector3(0.0f, -halfHeight + height * t, 0.0f);
            Vector2 local{circumference * static_cast<float>(i) / static_cast<float>(segments), height * t};
            builder.Vertex(position, direction, layout.origins[0] + local * layout.scale);
        }
    }
    builder.GridTriangles(base, segments, rows);

    if (caps) {
        for (int cap = 0; cap < 2; ++cap) {
            bool top = cap == 0;
            Vector3 normal = top ? Vectors::Up : -Vectors::Up;
            float y = top ? halfHeight : -halfHeight;
            // Seen from outside, the top has +Z up and the bottom -Z up; +X is right on both.
            auto uvOf = [&](const Vector3& p) {
                Vector2 local{p.x + radius, (top ? p.z : -p.z) + radius};
                return layout.origins[1 + cap] + local * layout.scale;
            };
            uint32_t centre = builder.Vertex({0.0f, y, 0.0f}, normal, uvOf({0.0f, y, 0.0f}));
            uint32_t first = static_cast<uint32_t>(builder.positions.size());
            for (int i = 0; i < segments; ++i) {
                Vector3 p = rim(i) * radius + Vector3(0.0f, y, 0.0f);
                builder.Vertex(p, normal, uvOf(p));
            }
            for (int i = 0; i < segments; ++i) {
                uint32_t a = first + static_cast<uint32_t>(i);
                uint32_t b = first + static_cast<uint32_t>((i + 1) % segments);
                if (top) {
                    builder.Triangle(centre, b, a);
                } else {
                    builder.Triangle(centre, a, b);
                }
            }
        }
    }
    return builder.Finish();
}

Mesh BuildSphere(float radius, int segments, int rings) {
    const float g = MeshShapes::UvGutter;
    auto uvOf = [&](float u, float v) {
        return Vector2(g + (1.0f - 2.0f * g) * u, g + (1.0f - 2.0f * g) * v);
    };
    auto direction = [&](int i, int j) {
        float longitude = 2.0f * Mathf::Pi * static_cast<float>(i % segments) / static_cast<float>(segments);
        float latitude = Mathf::Pi * (static_cast<float>(j) / static_cast<float>(rings) - 0.5f);
        float c = std::cos(latitude);
        return Vector3(c * std::cos(longitude), std::sin(latitude), c * std::sin(longitude));
    };

    MeshBuilder builder;
    // Each pole gets one vertex per segment, at the middle of the segment's U range, so the pole
    // triangles have area in UV space instead of collapsing to a line.
    uint32_t south = 0;
    for (int i = 0; i < segments; ++i)
        builder.Vertex({0.0f, -radius, 0.0f}, -Vectors::Up,
                       uvOf((static_cast<float>(i) + 0.5f) / static_cast<float>(segments), 0.0f));
    uint32_t body = static_cast<uint32_t>(builder.positions.size());
    int bodyRows = rings - 1; // latitudes strictly between the poles
    for (int i = 0; i <= segments; ++i) {
        for (int j = 1; j < rings; ++j) {
            Vector3 d = direction(i, j);
            builder.Vertex(d * radius, d,
                           uvOf(static_cast<float>(i) / static_cast<float>(segments),
                                static_cast<float>(j) / static_cast<float>(rings)));
        }
    }
    uint32_t north = static_cast<uint32_t>(builder.positions.size());
    for (int i = 0; i < segments; ++i)
        builder.Vertex({0.0f, radius, 0.0f}, Vectors::Up,
                       uvOf((static_cast<float>(i) + 0.5f) / static_cast<float>(segments), 1.0f));

    auto at = [&](int i, int row) { return body + static_cast<uint32_t>(i * bodyRows + row); };
    for (int i = 0; i < segments; ++i) {
        builder.Triangle(south + static_cast<uint32_t>(i), at(i, 0), at(i + 1, 0));
        for (int row = 0; row + 1 < bodyRows; ++row) {
            builder.Triangle(at(i, row), at(i, row + 1), at(i + 1, row + 1));
            builder.Triangle(at(i, row), at(i + 1, row + 1), at(i + 1, row));
        }
        builder.Triangle(at(i, bodyRows - 1), north + static_cast<uint32_t>(i), at(i + 1, bodyRows - 1));
    }
    return builder.Finish();
}

Mesh BuildPlane(float sizeX, float sizeZ, int subdivisions) {
    const float g = MeshShapes::UvGutter;
    MeshBuilder builder;
    for (int i = 0; i <= subdivisions; ++i) {
        float u = static_cast<float>(i) / static_cast<float>(subdivisions);
        for (int j = 0; j <= subdivisions; ++j) {
            float v = static_cast<float>(j) / static_cast<float>(subdivisions);
            builder.Vertex({(u - 0.5f) * sizeX, 0.0f, (v - 0.5f) * sizeZ}, Vectors::Up,
                           {g + (1.0f - 2.0f * g) * u, g + (1.0f - 2.0f * g) * v});
        }
    }
    // Seen from above, +X is right and +Z is up: the same grid layout as a box face.
    builder.GridTriangles(0, subdivisions, subdivisions);
    return builder.Finish();
}

// The shaping of MeshShapeDesc (taper, sag, bend) as a map of the built shape's points; half is
// the shape's half extent before shaping.
Vector3 Shaped(const Vector3& p, const Vector3& half, float taper, float sag, float bend) {
    auto fade = [](float t) { return std::max(0.0f, 1.0f - t * t); };
    float up = std::clamp((p.y + half.y) / (2.0f * half.y), 0.0f, 1.0f); // 0 at the bottom, 1 on top
    float width = 1.0f - taper * (1.0f - up);
    return {p.x * width, p.y - sag * up * fade(p.x / half.x) * fade(p.z / half.z),
            p.z * width + bend * fade(p.x / half.x)};
}

// Moves every vertex by Shaped and turns its normal by the map's inverse transpose (its Jacobian
// taken by central differences), so light follows the new surface; UVs and triangles stay.
Mesh ApplyShaping(Mesh mesh, const MeshShapeDesc& d) {
    if (d.taper == 0.0f && d.sag == 0.0f && d.bend == 0.0f) return mesh;
    Vector3 half = d.kind == MeshShapeKind::Cylinder ? Vector3(d.radius, 0.5f * d.height, d.radius)
                   : d.kind == MeshShapeKind::Sphere ? Vector3(d.radius)
                                                      : d.size * 0.5f;
    float step = 1e-3f * std::min({half.x, half.y, half.z});
    std::vector<Vector3> positions = mesh.Positions();
    std::vector<Vector3> normals = mesh.Normals();
    for (size_t i = 0; i < positions.size(); ++i) {
        const Vector3 p = positions[i];
        auto at = [&](const Vector3& q) { return Shaped(q, half, d.taper, d.sag, d.bend); };
        glm::mat3 jacobian;
        for (int axis = 0; axis < 3; ++axis) {
            Vector3 e(0.0f);
            e[axis] = step;
            jacobian[axis] = (at(p + e) - at(p - e)) / (2.0f * step);
        }
        positions[i] = at(p);
        if (i < normals.size()) {
            Vector3 n = glm::transpose(glm::inverse(jacobian)) * normals[i];
            float length = glm::length(n);
            if (length > 0.0f && std::isfinite(length)) normals[i] = n / length;
        }
    }
    mesh.SetPositions(std::move(positions));
    mesh.SetNormals(std::move(normals));
    return mesh;
}

Mesh BuildUnshaped(const MeshShapeDesc& d) {
    switch (d.kind) {
    case MeshShapeKind::Box:
        return BuildBoxLike(d.size, 0.0f, d.subdivisions, 1);
    case MeshShapeKind::RoundedBox:
        return BuildBoxLike(d.size, d.cornerRadius, d.subdivisions, std::max(1, (d.segments + 1) / 2));
    case MeshShapeKind::Cylinder:
        return BuildCylinder(d.radius, d.height, d.segments, d.caps, d.subdivisions);
    case MeshShapeKind::Sphere:
        return BuildSphere(d.radius, d.segments, d.rings);
    case MeshShapeKind::Plane:
        return BuildPlane(d.size.x, d.size.z, d.subdivisions);
    }
    return Mesh();
}

struct SharedShapes {
    std::mutex mutex;
    std::unordered_map<MeshShapeDesc, std::shared_ptr<const Mesh>, MeshShapeDescHash> meshes;
};

SharedShapes& Shapes() {
    static SharedShapes shapes;
    return shapes;
}

} // namespace

Mesh MeshShapes::Build(const MeshShapeDesc& desc) {
    if (std::string problem = desc.Problem(); !problem.empty())
        Log::Warning(std::string("Mesh shape ") + MeshShapeKindName(desc.kind) + ": " + problem +
                     ", clamped");
    MeshShapeDesc d = desc.Normalized();
    return ApplyShaping(BuildUnshaped(d), d);
}

std::shared_ptr<const Mesh> MeshShapes::Shared(const MeshShapeDesc& desc) {
    MeshShapeDesc key = desc.Normalized();
    SharedShapes& shapes = Shapes();
    {
        std::lock_guard lock(shapes.mutex);
        if (auto it = shapes.meshes.find(key); it != shapes.meshes.end()) return it->second;
    }
    auto mesh = std::make_shared<const Mesh>(Build(desc));
    std::lock_guard lock(shapes.mutex);
    // Another thread may have built it meanwhile; keep the first so every holder shares one.
    return shapes.meshes.emplace(key, std::move(mesh)).first->second;
}

size_t MeshShapes::PruneShared() {
    SharedShapes& shapes = Shapes();
    std::lock_guard lock(shapes.mutex);
    return std::erase_if(shapes.meshes, [](const auto& entry) { return entry.second.use_count() == 1; });
}

Mesh MeshShapes::Box(const Vector3& size, int subdivisions) {
    return Build(MeshShapeDesc::Box(size, subdivisions));
}

Mesh MeshShapes::RoundedBox(const Vector3& size, float cornerRadius, int segments, int subdivisions) {
    return Build(MeshShapeDesc::RoundedBox(size, cornerRadius, segments, subdivisions));
}

Mesh MeshShapes::Cylinder(float radius, float height, int segments, bool caps, int subdivisions) {
    MeshShapeDesc desc = MeshShapeDesc::Cylinder(radius, height, segments, caps);
    desc.subdivisions = subdivisions;
    return Build(desc);
}

Mesh MeshShapes::Sphere(float radius, int segments, int rings) {
    return Build(MeshShapeDesc::Sphere(radius, segments, rings));
}

Mesh MeshShapes::Plane(const Vector2& size, int subdivisions) {
    return Build(MeshShapeDesc::Plane(size, subdivisions));
}

} // namespace Engine
