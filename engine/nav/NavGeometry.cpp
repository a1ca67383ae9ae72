/*
 * Gathers triangles into one flat vertex list and one index list, and notes which runs of
 * triangles form closed solids. The shape methods and Append put their triangles in through
 * AddTriangle; shapes never share vertices. Solids are stored as triangle positions, so the
 * triangles of a box must stay together and in place once added.
 */
#include "engine/nav/NavGeometry.h"

namespace Engine {

int NavGeometry::AddVertex(const Vector3& position) {
    _vertices.push_back(position);
    return static_cast<int>(_vertices.size()) - 1;
}

void NavGeometry::AddTriangle(int a, int b, int c) {
    _indices.insert(_indices.end(), {a, b, c});
}

void NavGeometry::AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
    int ia = AddVertex(a);
    int ib = AddVertex(b);
    int ic = AddVertex(c);
    int id = AddVertex(d);
    AddTriangle(ia, ib, ic);
    AddTriangle(ia, ic, id);
}

void NavGeometry::AddFloor(const Vector3& center, const Vector2& halfExtents) {
    float x = halfExtents.x;
    float z = halfExtents.y;
    // halfExtents.y runs along z. The first two edges from the corner are (0, 0, 2z) and (2x, 0,
    // 2z), whose cross product is (0, 4xz, 0), so the floor faces up.
    AddQuad(center + Vector3(-x, 0, -z), center + Vector3(-x, 0, z), center + Vector3(x, 0, z),
            center + Vector3(x, 0, -z));
}

void NavGeometry::AddBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation) {
    // Corner i has bit 0 for +x, bit 1 for +y, bit 2 for +z.
    int first = static_cast<int>(_vertices.size());
    for (int i = 0; i < 8; ++i) {
        // Corner 5, binary 101, is (+x, -y, +z). Rotation is applied about the box's own centre,
        // before the move.
        Vector3 local((i & 1) ? halfExtents.x : -halfExtents.x, (i & 2) ? halfExtents.y : -halfExtents.y,
                      (i & 4) ? halfExtents.z : -halfExtents.z);
        AddVertex(center + rotation * local);
    }
    // Each face as a quad wound clockwise seen from outside.
    static constexpr int Faces[6][4] = {
        {2, 6, 7, 3}, // +y
        {0, 1, 5, 4}, // -y
        {1, 3, 7, 5}, // +x
        {0, 4, 6, 2}, // -x
        {4, 5, 7, 6}, // +z
        {0, 2, 3, 1}, // -z
    };
    // Taken before the faces go in, so the run starts at the box's first triangle; six faces of
    // two triangles make 12.
    Solid solid{TriangleCount(), 12};
    for (const auto& face : Faces) {
        AddTriangle(first + face[0], first + face[1], first + face[2]);
        AddTriangle(first + face[0], first + face[2], first + face[3]);
    }
    _solids.push_back(solid);
}

void NavGeometry::Append(const NavGeometry& other, const Matrix4& transform) {
    // Both offsets are read before anything is added: with 8 vertices present, index 0 of other
    // becomes 8.
    int vertexOffset = static_cast<int>(_vertices.size());
    int triangleOffset = TriangleCount();
    _vertices.reserve(_vertices.size() + other._vertices.size());
    for (const Vector3& v : other._vertices)
        _vertices.push_back(Vector3(transform * Vector4(v, 1.0f)));
    // A negative determinant of the upper 3x3 part means the transform mirrors; translation has no
    // say in it. Swapping two corners then restores the facing.
    bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    _indices.reserve(_indices.size() + other._indices.size());
    for (size_t i = 0; i + 2 < other._indices.size(); i += 3) {
        int a = other._indices[i] + vertexOffset;
        int b = other._indices[i + 1] + vertexOffset;
        int c = other._indices[i + 2] + vertexOffset;
        if (mirrored) std::swap(b, c);
        AddTriangle(a, b, c);
    }
    for (Solid solid : other._solids) {
        solid.firstTriangle += triangleOffset;
        _solids.push_back(solid);
    }
}

void NavGeometry::Clear() {
    _vertices.clear();
    _indices.clear();
    _solids.clear();
}

} // namespace Engine
