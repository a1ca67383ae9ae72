#pragma once
// Triangle mesh in object space: positions, optional normals and one UV set (in [0, 1]), and
// triangle indices. Front faces wind clockwise seen from the front (left-handed), so a face's
// normal is cross(b - a, c - a).
#include "engine/math/Vector.h"
#include "engine/mesh/MeshBounds.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

struct MeshRaycastHit {
    float distance = 0.0f;
    Vector3 point{0.0f};
    /// Vertex normals interpolated at the hit (the face normal when the mesh has none).
    Vector3 normal{0.0f};
    Vector3 faceNormal{0.0f};
    uint32_t triangle = 0;
    /// Weights of the triangle's three vertices, in index order.
    Vector3 barycentric{0.0f};
    Vector2 uv{0.0f};
};

class Mesh {
public:
    Mesh();
    Mesh(std::vector<Vector3> positions, std::vector<uint32_t> indices, std::vector<Vector3> normals = {},
         std::vector<Vector2> uvs = {});
    Mesh(const Mesh&) = default;
    Mesh& operator=(const Mesh&) = default;
    /// The moved-from mesh is left empty, with a revision of its own.
    Mesh(Mesh&& other) noexcept;
    Mesh& operator=(Mesh&& other) noexcept;

    const std::vector<Vector3>& Positions() const { return _positions; }
    const std::vector<Vector3>& Normals() const { return _normals; }
    const std::vector<Vector2>& Uvs() const { return _uvs; }
    const std::vector<uint32_t>& Indices() const { return _indices; }
    size_t VertexCount() const { return _positions.size(); }
    size_t TriangleCount() const { return _indices.size() / 3; }

    void SetPositions(std::vector<Vector3> positions);
    void SetNormals(std::vector<Vector3> normals);
    void SetUvs(std::vector<Vector2> uvs);
    void SetIndices(std::vector<uint32_t> indices);
    void Clear();

    /// Area-weighted face normals summed per vertex, so vertices split at a hard edge stay hard.
    void RecalculateNormals();

    const MeshBounds& Bounds() const { return _bounds; }
    float SurfaceArea() const;

    /// Empty when the mesh is usable, else what is wrong with it (for the log).
    std::string Problem() const;
    bool IsValid() const { return Problem().empty(); }

    /// Changes on every edit and is never shared by two different contents in one run (copies keep
    /// it, since their content is the same), so caches can key derived data on it.
    uint64_t Revision() const { return _revision; }

    /// Nearest hit along the ray within maxDistance, in object space. The direction need not be
    /// normalised; the distance is measured along the normalised direction. Back faces are skipped
    /// unless hitBackFaces.
    std::optional<MeshRaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                          float maxDistance = std::numeric_limits<float>::infinity(),
                                          bool hitBackFaces = false) const;

    /// The corners of a triangle; false when its indices are out of range.
    bool TriangleCorners(size_t triangle, uint32_t& i0, uint32_t& i1, uint32_t& i2) const;

private:
    void Touch();
    void RecalculateBounds();

    std::vector<Vector3> _positions;
    std::vector<Vector3> _normals;
    std::vector<Vector2> _uvs;
    std::vector<uint32_t> _indices;
    MeshBounds _bounds;
    uint64_t _revision = 0;
};

} // namespace Engine
