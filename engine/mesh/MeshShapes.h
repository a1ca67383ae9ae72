#pragma once
// Procedural meshes with paint-ready UVs: every UV island lies inside [0, 1], islands never
// overlap, and UvGutter separates them (and the border) so that baking, dilation and bilinear
// filtering never mix two islands. Where a shape has several islands they share one texel density,
// so every square metre of surface weighs the same when painted texels are counted.
#include "engine/mesh/Mesh.h"
#include "engine/mesh/MeshShapeDesc.h"

#include <memory>

namespace Engine {

class MeshShapes {
public:
    /// Space between islands and around the border, in UV units: 4 texels at 512, 8 at 1024.
    static constexpr float UvGutter = 1.0f / 128.0f;

    /// A new mesh; out-of-range fields are clamped with a warning.
    static Mesh Build(const MeshShapeDesc& desc);
    /// One shared, immutable mesh per distinct (normalised) description, so objects that name the
    /// same shape also share its bakes.
    static std::shared_ptr<const Mesh> Shared(const MeshShapeDesc& desc);
    /// Drops the shared meshes no one else holds; returns how many went.
    static size_t PruneShared();

    /// Faces 0-5 are +X, -X, +Y, -Y, +Z, -Z, each its own island.
    static Mesh Box(const Vector3& size, int subdivisions = 1);
    /// A box whose edges and corners are rounded with cornerRadius (a cushion when it is flat).
    /// Each face is one island, reaching halfway round its rounded edges.
    static Mesh RoundedBox(const Vector3& size, float cornerRadius, int segments = 8, int subdivisions = 1);
    /// Axis along Y. Islands: the side, then the top and bottom caps.
    static Mesh Cylinder(float radius, float height, int segments = 24, bool caps = true,
                         int subdivisions = 1);
    /// Longitude along U, latitude along V, one island.
    static Mesh Sphere(float radius, int segments = 24, int rings = 12);
    /// In the XZ plane facing +Y; X along U and Z along V, one island stretched over the texture.
    static Mesh Plane(const Vector2& size, int subdivisions = 1);
};

} // namespace Engine
