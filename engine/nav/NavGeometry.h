#pragma once
// The triangles a navigation mesh is built from. A triangle (a, b, c) faces along
// cross(b - a, c - a), which is clockwise seen from the side it faces (the engine's left-handed front
// face); only triangles facing up within the slope limit are walkable, the rest only block.
#include "engine/math/Vector.h"

#include <vector>

namespace Engine {

class NavGeometry {
public:
    /// A run of triangles that encloses a convex volume. The builder fills it from its lowest to its
    /// highest surface in every cell, so the floor inside a tall box does not become a walkable island.
    struct Solid {
        int firstTriangle = 0;
        int triangleCount = 0;
    };

    int AddVertex(const Vector3& position);
    /// Indices refer to Vertices(); the builder rejects indices out of range.
    void AddTriangle(int a, int b, int c);
    /// Two triangles (a, b, c) and (a, c, d); facing follows the same rule as AddTriangle.
    void AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d);
    /// A horizontal rectangle facing up, halfExtents along x and z.
    void AddFloor(const Vector3& center, const Vector2& halfExtents);
    /// A closed box with outward faces, added as a solid.
    void AddBox(const Vector3& center, const Vector3& halfExtents,
                const Quaternion& rotation = IdentityRotation());
    /// Adds a copy of other moved by transform. A mirroring transform flips the triangles back so they
    /// keep facing the same way.
    void Append(const NavGeometry& other, const Matrix4& transform = Matrix4(1.0f));
    void Clear();

    const std::vector<Vector3>& Vertices() const { return _vertices; }
    /// Three vertex indices per triangle.
    const std::vector<int>& Indices() const { return _indices; }
    const std::vector<Solid>& Solids() const { return _solids; }
    int TriangleCount() const { return static_cast<int>(_indices.size() / 3); }
    bool IsEmpty() const { return _indices.empty(); }

private:
    std::vector<Vector3> _vertices;
    std::vector<int> _indices;
    std::vector<Solid> _solids;
};

} // namespace Engine
