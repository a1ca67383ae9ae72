/*
 * Holds triangle geometry and answers questions about it: bounds, vertex normals, surface area,
 * validity and ray hits. Edits replace a whole array and take a new revision from one process-wide
 * counter; the bounds follow the positions. Nothing checks that the arrays agree when they are
 * set, so they can be swapped one after another. Problem reports a mismatch, and the triangle
 * loops go through TriangleCorners to pass over triangles whose indices are out of range.
 */
#include "engine/mesh/Mesh.h"

#include <atomic>
#include <cmath>

namespace Engine {

namespace {

// The counter is shared by all meshes and atomic, so edits on different threads still get distinct
// values. It increments before returning, so the first revision is 1.
uint64_t NextRevision() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

} // namespace

Mesh::Mesh() : _revision(NextRevision()) {}

Mesh::Mesh(std::vector<Vector3> positions, std::vector<uint32_t> indices, std::vector<Vector3> normals,
           std::vector<Vector2> uvs)
    : _positions(std::move(positions)), _normals(std::move(normals)), _uvs(std::move(uvs)),
      _indices(std::move(indices)), _revision(NextRevision()) {
    RecalculateBounds();
}

Mesh::Mesh(Mesh&& other) noexcept
    : _positions(std::move(other._positions)), _normals(std::move(other._normals)),
      _uvs(std::move(other._uvs)), _indices(std::move(other._indices)), _bounds(other._bounds),
      _revision(other._revision) {
    // Clear also gives the source a new revision; otherwise the emptied mesh would keep the number
    // that now belongs to the moved content.
    other.Clear();
}

Mesh& Mesh::operator=(Mesh&& other) noexcept {
    // Without this check a self-move would end in Clear and wipe the mesh.
    if (this == &other) return *this;
    _positions = std::move(other._positions);
    _normals = std::move(other._normals);
    _uvs = std::move(other._uvs);
    _indices = std::move(other._indices);
    _bounds = other._bounds;
    _revision = other._revision;
    other.Clear();
    return *this;
}

void Mesh::Touch() {
    _revision = NextRevision();
}

// Existing normals are kept, so they describe the old shape until SetNormals or RecalculateNormals
// runs.
void Mesh::SetPositions(std::vector<Vector3> positions) {
    _positions = std::move(positions);
    RecalculateBounds();
    Touch();
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
    _normals = std::move(normals);
    Touch();
}

void Mesh::SetUvs(std::vector<Vector2> uvs) {
    _uvs = std::move(uvs);
    Touch();
}

void Mesh::SetIndices(std::vector<uint32_t> indices) {
    _indices = std::move(indices);
    Touch();
}

void Mesh::Clear() {
    _positions.clear();
    _normals.clear();
    _uvs.clear();
    _indices.clear();
    _bounds = {};
    Touch();
}

void Mesh::RecalculateBounds() {
    _bounds = {};
    for (const Vector3& p : _positions)
        _bounds.Encapsulate(p);
}

// The outputs may be written even when the result is false, so use them only after true. With 7
// indices, triangle 2 has base 6, and 8 >= 7 rejects it before any read.
bool Mesh::TriangleCorners(size_t triangle, uint32_t& i0, uint32_t& i1, uint32_t& i2) const {
    size_t base = triangle * 3;
    if (base + 2 >= _indices.size()) return false;
    i0 = _indices[base];
    i1 = _indices[base + 1];
    i2 = _indices[base + 2];
    size_t count = _positions.size();
    return i0 < count && i1 < count && i2 < count;
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> normals(_positions.size(), Vector3(0.0f));
    for (size_t t = 0; t < TriangleCount(); ++t) {
        uint32_t i0, i1, i2;
        if (!TriangleCorners(t, i0, i1, i2)) continue;
        // The cross product's length is twice the area: the weighting comes for free.
        Vector3 n = glm::cross(_positions[i1] - _positions[i0], _positions[i2] - _positions[i0]);
        normals[i0] += n;
        normals[i1] += n;
        normals[i2] += n;
    }
    for (Vector3& n : normals) {
        float length = glm::length(n);
        // A vertex in no valid triangle, or one whose face normals cancel out, has a zero sum; Up
        // stands in to avoid dividing by zero.
        n = length > 0.0f ? n / length : Vectors::Up;
    }
    _normals = std::move(normals);
    Touch();
}

// Summed in double so that small triangles are not lost against a large running total.
float Mesh::SurfaceArea() const {
    double area = 0.0;
    for (size_t t = 0; t < TriangleCount(); ++t) {
        uint32_t i0, i1, i2;
        if (!TriangleCorners(t, i0, i1, i2)) continue;
        area +=
            0.5 * glm::length(glm::cross(_positions[i1] - _positions[i0], _positions[i2] - _positions[i0]));
    }
    return static_cast<float>(area);
}

// Stops at the first failure, so the text names one problem even when there are several.
std::string Mesh::Problem() const {
    if (_indices.size() % 3 != 0)
        return "index count " + std::to_string(_indices.size()) + " is not a multiple of 3";
    for (size_t i = 0; i < _indices.size(); ++i) {
        if (_indices[i] >= _positions.size())
            return "index " + std::to_string(i) + " points at vertex " + std::to_string(_indices[i]) +
                   " of " + std::to_string(_positions.size());
    }
    if (!_normals.empty() && _normals.size() != _positions.size())
        return std::to_string(_normals.size()) + " normals for " + std::to_string(_positions.size()) +
               " vertices";
    if (!_uvs.empty() && _uvs.size() != _positions.size())
        return std::to_string(_uvs.size()) + " UVs for " + std::to_string(_positions.size()) + " vertices";
    for (const Vector3& p : _positions) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return "a position is not finite";
    }
    return {};
}

std::optional<MeshRaycastHit> Mesh::Raycast(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, bool hitBackFaces) const {
    float length = glm::length(direction);
    // The negated comparisons also reject NaN, which a plain length <= 0 or maxDistance < 0 would
    // let through.
    if (!(length > 0.0f) || !std::isfinite(length) || !(maxDistance >= 0.0f)) return std::nullopt;
    Vector3 dir = direction / length;

    // Möller-Trumbore. det > 0 means the ray meets the front of the face.
    std::optional<MeshRaycastHit> best;
    float nearest = maxDistance;
    for (size_t t = 0; t < TriangleCount(); ++t) {
        uint32_t i0, i1, i2;
        if (!TriangleCorners(t, i0, i1, i2)) continue;
        const Vector3& a = _positions[i0];
        Vector3 e1 = _positions[i1] - a;
        Vector3 e2 = _positions[i2] - a;
        Vector3 p = glm::cross(dir, e2);
        float det = glm::dot(e1, p);
        // det is minus the dot product of dir and the unnormalised face normal, so it shrinks with
        // both area and grazing angle. A right triangle with legs of 1 hit head-on gives 1; an
        // edge-on ray gives 0 and must not reach the division.
        if (hitBackFaces ? std::fabs(det) < 1e-12f : det < 1e-12f) continue;
        float inv = 1.0f / det;
        Vector3 s = origin - a;
        float u = glm::dot(s, p) * inv;
        if (u < 0.0f || u > 1.0f) continue;
        Vector3 q = glm::cross(s, e1);
        float v = glm::dot(dir, q) * inv;
        if (v < 0.0f || u + v > 1.0f) continue;
        float distance = glm::dot(e2, q) * inv;
        // A hit exactly at maxDistance counts, and of two hits at equal distance the later
        // triangle wins.
        if (distance < 0.0f || distance > nearest) continue;

        nearest = distance;
        MeshRaycastHit hit;
        hit.distance = distance;
        hit.point = origin + dir * distance;
        hit.triangle = static_cast<uint32_t>(t);
        hit.barycentric = {1.0f - u - v, u, v};
        // Follows the winding, so on a back-face hit it points away from the ray's origin.
        hit.faceNormal = glm::normalize(glm::cross(e1, e2));
        hit.normal = hit.faceNormal;
        if (_normals.size() == _positions.size()) {
            Vector3 n = _normals[i0] * hit.barycentric.x + _normals[i1] * u + _normals[i2] * v;
            float nl = glm::length(n);
            if (nl > 0.0f) hit.normal = n / nl;
        }
        if (_uvs.size() == _positions.size())
            hit.uv = _uvs[i0] * hit.barycentric.x + _uvs[i1] * u + _uvs[i2] * v;
        best = hit;
    }
    return best;
}

} // namespace Engine
