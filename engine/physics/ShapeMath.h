#pragma once
// Geometry shared by the colliders and the queries.
#include "engine/math/Vector.h"
#include "engine/mesh/MeshBounds.h"

namespace Engine::ShapeMath {

/// Where a ray crosses an axis-aligned box: it is inside for t in [enter, exit]. enterAxis is the
/// axis of the face it enters through (-1 when it never enters one: parallel to every face and
/// already inside), enterSign that face's side (-1 the min face, +1 the max face). The direction
/// need not be of unit length; t is in units of it.
struct SlabHit {
    float enter = 0.0f;
    float exit = 0.0f;
    int enterAxis = -1;
    float enterSign = 0.0f;
};
bool RayBox(const Vector3& origin, const Vector3& direction, const Vector3& min, const Vector3& max,
            SlabHit& hit);

/// True when the ray meets the box within [0, maxDistance], also when it starts inside.
bool RayTouchesBounds(const Vector3& origin, const Vector3& direction, float maxDistance,
                      const MeshBounds& bounds);

/// The axis-aligned box around a box given in the space of a matrix.
MeshBounds TransformBounds(const Matrix4& matrix, const MeshBounds& local);

bool SphereTouchesBounds(const Vector3& center, float radius, const MeshBounds& bounds);

Vector3 ClosestPointOnTriangle(const Vector3& point, const Vector3& a, const Vector3& b, const Vector3& c);

/// True when a matrix squashes space flat (an axis scaled to zero), so shapes under it have no volume.
bool IsDegenerate(const Matrix4& matrix);

/// Normals go through the inverse transpose so they stay perpendicular to scaled surfaces.
Vector3 TransformNormal(const Matrix4& worldToLocal, const Vector3& localNormal);

bool IsFinite(const Vector3& v);

} // namespace Engine::ShapeMath
