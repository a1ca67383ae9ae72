#pragma once
// Names a procedural shape with its dimensions, so content can say "a 1 x 0.3 x 1 cushion with
// 0.1 rounded edges" and identical descriptions can share one mesh (see MeshShapes::Shared).
#include "engine/math/Vector.h"

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace Engine {

enum class MeshShapeKind { Box, RoundedBox, Cylinder, Sphere, Plane };

const char* MeshShapeKindName(MeshShapeKind kind);
std::optional<MeshShapeKind> MeshShapeKindFromName(const std::string& name);

/// Every shape is centred on the origin. Fields a kind does not use are ignored (and reset by
/// Normalized, so they never split the cache).
struct MeshShapeDesc {
    MeshShapeKind kind = MeshShapeKind::Box;
    /// Box and rounded box: full size. Plane: x by z (y is unused), facing +Y.
    Vector3 size{1.0f};
    /// Rounded box: radius of the rounded edges and corners, at most half the smallest size.
    float cornerRadius = 0.1f;
    /// Cylinder and sphere.
    float radius = 0.5f;
    /// Cylinder, along Y.
    float height = 1.0f;
    /// Box and plane: quads along each side of a face. Rounded box: of the flat part of a face.
    /// Cylinder: rows along the height.
    int subdivisions = 1;
    /// Cylinder and sphere: steps around Y. Rounded box: steps along each 90-degree rounded edge,
    /// rounded up to even (the two faces meeting there take half each).
    int segments = 24;
    /// Sphere: steps from pole to pole.
    int rings = 12;
    /// Cylinder: close the ends.
    bool caps = true;

    // Shaping, applied to every kind but the plane after it is built (UVs stay as built, normals
    // follow the new surface); 0 leaves the shape as it is. A face needs vertices across it for
    // sag and bend to show: give it subdivisions (segments for a cylinder's bend).
    /// Width and depth of the bottom (-Y) end against the top's are 1 - taper, narrowing
    /// linearly between: a leg that thins towards the floor. In [-0.9, 0.9].
    float taper = 0.0f;
    /// The top sinks in its middle by this much (metres), fading to nothing at the edges and to
    /// the flat bottom: a cushion that has been sat on. At most half the height.
    float sag = 0.0f;
    /// The middle bows towards +Z by this much (metres), fading to nothing at the two ends along
    /// X: a curved slat or rail. At most the width along X.
    float bend = 0.0f;

    static MeshShapeDesc Box(const Vector3& size, int subdivisions = 1);
    static MeshShapeDesc RoundedBox(const Vector3& size, float cornerRadius, int segments = 8,
                                    int subdivisions = 1);
    static MeshShapeDesc Cylinder(float radius, float height, int segments = 24, bool caps = true);
    static MeshShapeDesc Sphere(float radius, int segments = 24, int rings = 12);
    static MeshShapeDesc Plane(const Vector2& size, int subdivisions = 1);

    /// Empty when every used field is in range, else what Normalized will clamp.
    std::string Problem() const;
    /// Used fields clamped into range, unused ones reset to their defaults.
    MeshShapeDesc Normalized() const;

    bool operator==(const MeshShapeDesc&) const = default;

    /// Reads {"kind": "roundedBox", "size": [1, 0.3, 1], "cornerRadius": 0.1, ...}; missing fields
    /// keep their defaults. Logs and returns nothing when the kind or a field is malformed.
    static std::optional<MeshShapeDesc> FromJson(const nlohmann::json& json);
    /// Writes only the fields the kind uses.
    nlohmann::json ToJson() const;
};

struct MeshShapeDescHash {
    size_t operator()(const MeshShapeDesc& desc) const;
};

} // namespace Engine
