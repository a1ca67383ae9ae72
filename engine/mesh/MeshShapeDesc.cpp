/*
 * Puts shape descriptions into a canonical form, checks them and carries them to and from JSON.
 * Normalized is the centre: it clamps the fields a kind uses and resets the others, and Problem
 * finds faults by comparing the raw fields with that result. FromJson checks types but not ranges,
 * so an out-of-range number survives parsing and is clamped when MeshShapes::Build normalizes it.
 * MeshShapes::Shared uses the normalized description as its cache key, which is where
 * MeshShapeDescHash and operator== meet.
 */
#include "engine/mesh/MeshShapeDesc.h"

#include "engine/services/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

namespace Engine {

namespace {

// Dimensions stay above zero because the mesh builders divide by them: PackIslands by the largest
// island side, Shaped by the half extents.
constexpr float MinDimension = 1e-4f;
// Vertex counts grow with the square: at 256 a plain box face already has 257 x 257 = 66049
// vertices.
constexpr int MaxSubdivisions = 256;
constexpr int MaxSegments = 512;

// The finite test must come first, since std::max would hand back a NaN or +infinity unchanged.
// Those become 1, while zero and negative values rise to MinDimension.
float ClampDimension(float value) {
    if (!std::isfinite(value)) return 1.0f;
    return std::max(value, MinDimension);
}

// At 0.9 the bottom end keeps a tenth of its width. At 1 it would shrink to nothing, and the
// Jacobian that ApplyShaping inverts would be singular there.
constexpr float MaxTaper = 0.9f;

// Full size of the built shape before shaping.
Vector3 ShapeExtent(const MeshShapeDesc& d) {
    switch (d.kind) {
    case MeshShapeKind::Cylinder:
        return {2.0f * d.radius, d.height, 2.0f * d.radius};
    case MeshShapeKind::Sphere:
        return Vector3(2.0f * d.radius);
    default:
        return d.size;
    }
}

bool UsesSize(MeshShapeKind kind) {
    return kind == MeshShapeKind::Box || kind == MeshShapeKind::RoundedBox || kind == MeshShapeKind::Plane;
}

} // namespace

// These strings are the "kind" values in JSON for both directions, so changing one makes content
// written with the old name fail to load.
const char* MeshShapeKindName(MeshShapeKind kind) {
    switch (kind) {
    case MeshShapeKind::Box:
        return "box";
    case MeshShapeKind::RoundedBox:
        return "roundedBox";
    case MeshShapeKind::Cylinder:
        return "cylinder";
    case MeshShapeKind::Sphere:
        return "sphere";
    case MeshShapeKind::Plane:
        return "plane";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "box";
}

// Exact, case-sensitive lookup. A new kind has to join this list as well as the switch above, or
// ToJson would write a name that FromJson rejects.
std::optional<MeshShapeKind> MeshShapeKindFromName(const std::string& name) {
    for (MeshShapeKind kind : {MeshShapeKind::Box, MeshShapeKind::RoundedBox, MeshShapeKind::Cylinder,
                               MeshShapeKind::Sphere, MeshShapeKind::Plane}) {
        if (name == MeshShapeKindName(kind)) return kind;
    }
    return std::nullopt;
}

// Like the other factories, stores its arguments as given; clamping waits for Normalized, so
// Problem can still see the original values.
MeshShapeDesc MeshShapeDesc::Box(const Vector3& size, int subdivisions) {
    MeshShapeDesc desc;
    desc.kind = MeshShapeKind::Box;
    desc.size = size;
    desc.subdivisions = subdivisions;
    return desc;
}

MeshShapeDesc MeshShapeDesc::RoundedBox(const Vector3& size, float cornerRadius, int segments,
                                        int subdivisions) {
    MeshShapeDesc desc;
    desc.kind = MeshShapeKind::RoundedBox;
    desc.size = size;
    desc.cornerRadius = cornerRadius;
    desc.segments = segments;
    desc.subdivisions = subdivisions;
    return desc;
}

MeshShapeDesc MeshShapeDesc::Cylinder(float radius, float height, int segments, bool caps) {
    MeshShapeDesc desc;
    desc.kind = MeshShapeKind::Cylinder;
    desc.radius = radius;
    desc.height = height;
    desc.segments = segments;
    desc.caps = caps;
    return desc;
}

MeshShapeDesc MeshShapeDesc::Sphere(float radius, int segments, int rings) {
    MeshShapeDesc desc;
    desc.kind = MeshShapeKind::Sphere;
    desc.radius = radius;
    desc.segments = segments;
    desc.rings = rings;
    return desc;
}

MeshShapeDesc MeshShapeDesc::Plane(const Vector2& size, int subdivisions) {
    MeshShapeDesc desc;
    desc.kind = MeshShapeKind::Plane;
    // The second component is depth, not height: a size of (2, 3) is stored as (2, 0, 3).
    desc.size = {size.x, 0.0f, size.y};
    desc.subdivisions = subdivisions;
    return desc;
}

// Starts from the defaults and copies in only what the kind's case lists. A newly added field must
// be handled here too, or its value is lost before the mesh is built.
MeshShapeDesc MeshShapeDesc::Normalized() const {
    const MeshShapeDesc defaults;
    MeshShapeDesc n = defaults;
    n.kind = kind;
    switch (kind) {
    case MeshShapeKind::Box:
        n.size = {ClampDimension(size.x), ClampDimension(size.y), ClampDimension(size.z)};
        n.subdivisions = std::clamp(subdivisions, 1, MaxSubdivisions);
        break;
    case MeshShapeKind::RoundedBox: {
        n.size = {ClampDimension(size.x), ClampDimension(size.y), ClampDimension(size.z)};
        // Taken from the clamped size, so it is positive and std::clamp gets a valid range. A 1 x
        // 0.3 x 1 box gives 0.15, and a cornerRadius of 0.2 comes down to that.
        float limit = 0.5f * std::min({n.size.x, n.size.y, n.size.z});
        n.cornerRadius = std::isfinite(cornerRadius) ? std::clamp(cornerRadius, 0.0f, limit) : 0.0f;
        n.segments = std::clamp(segments, 1, MaxSegments);
        n.subdivisions = std::clamp(subdivisions, 1, MaxSubdivisions);
        break;
    }
    case MeshShapeKind::Cylinder:
        n.radius = ClampDimension(radius);
        n.height = ClampDimension(height);
        n.segments = std::clamp(segments, 3, MaxSegments);
        n.subdivisions = std::clamp(subdivisions, 1, MaxSubdivisions);
        n.caps = caps;
        break;
    case MeshShapeKind::Sphere:
        n.radius = ClampDimension(radius);
        n.segments = std::clamp(segments, 3, MaxSegments);
        // BuildSphere needs at least one row of vertices between the poles, and rings - 1 is that
        // row count.
        n.rings = std::clamp(rings, 2, MaxSegments);
        break;
    case MeshShapeKind::Plane:
        n.size = {ClampDimension(size.x), 0.0f, ClampDimension(size.z)};
        n.subdivisions = std::clamp(subdivisions, 1, MaxSubdivisions);
        break;
    }
    // A plane keeps zero shaping: its height is 0, and Shaped divides by the half height.
    if (kind != MeshShapeKind::Plane) {
        // Has to follow the switch, because the limits come from the clamped dimensions. For a 1 x
        // 0.3 x 1 box, sag may reach 0.15 and bend runs from -1 to 1.
        Vector3 extent = ShapeExtent(n);
        auto clampFinite = [](float value, float lo, float hi) {
            return std::isfinite(value) ? std::clamp(value, lo, hi) : 0.0f;
        };
        n.taper = clampFinite(taper, -MaxTaper, MaxTaper);
        n.sag = clampFinite(sag, 0.0f, 0.5f * extent.y);
        n.bend = clampFinite(bend, -extent.x, extent.x);
    }
    return n;
}

// A NaN field is reported too, since it compares unequal to whatever replaced it. Each check is
// guarded by kind because Normalized resets unused fields, which would otherwise look like
// clamping.
std::string MeshShapeDesc::Problem() const {
    MeshShapeDesc n = Normalized();
    std::string problems;
    auto note = [&](bool bad, const char* what) {
        if (!bad) return;
        if (!problems.empty()) problems += ", ";
        problems += what;
    };
    note(UsesSize(kind) && (n.size.x != size.x || n.size.z != size.z ||
                            (kind != MeshShapeKind::Plane && n.size.y != size.y)),
         "size out of range");
    note(kind == MeshShapeKind::RoundedBox && n.cornerRadius != cornerRadius, "cornerRadius out of range");
    note((kind == MeshShapeKind::Cylinder || kind == MeshShapeKind::Sphere) && n.radius != radius,
         "radius out of range");
    note(kind == MeshShapeKind::Cylinder && n.height != height, "height out of range");
    note(kind != MeshShapeKind::Sphere && n.subdivisions != subdivisions, "subdivisions out of range");
    note(kind != MeshShapeKind::Box && kind != MeshShapeKind::Plane && n.segments != segments,
         "segments out of range");
    note(kind == MeshShapeKind::Sphere && n.rings != rings, "rings out of range");
    note(kind != MeshShapeKind::Plane && n.taper != taper, "taper out of range");
    note(kind != MeshShapeKind::Plane && n.sag != sag, "sag out of range");
    note(kind != MeshShapeKind::Plane && n.bend != bend, "bend out of range");
    return problems;
}

// A bad kind ends the read at once, while bad fields only clear ok, so one attempt logs every
// malformed field before returning nothing. Unknown keys are ignored without a message.
std::optional<MeshShapeDesc> MeshShapeDesc::FromJson(const nlohmann::json& json) {
    if (!json.is_object()) {
        Log::Error("Mesh shape: expected an object, got " + json.dump());
        return std::nullopt;
    }
    MeshShapeDesc desc;
    auto kindIt = json.find("kind");
    if (kindIt == json.end() || !kindIt->is_string()) {
        Log::Error("Mesh shape: missing \"kind\" in " + json.dump());
        return std::nullopt;
    }
    std::optional<MeshShapeKind> kind = MeshShapeKindFromName(kindIt->get<std::string>());
    if (!kind) {
        Log::Error("Mesh shape: unknown kind \"" + kindIt->get<std::string>() + "\"");
        return std::nullopt;
    }
    desc.kind = *kind;

    bool ok = true;
    auto readFloat = [&](const char* key, float& out) {
        auto it = json.find(key);
        if (it == json.end()) return;
        if (!it->is_number()) {
            Log::Error(std::string("Mesh shape: \"") + key + "\" must be a number");
            ok = false;
            return;
        }
        out = it->get<float>();
    };
    auto readInt = [&](const char* key, int& out) {
        auto it = json.find(key);
        if (it == json.end()) return;
        // A number written as 8.0 is parsed as floating point and rejected here, whereas readFloat
        // accepts integers as well.
        if (!it->is_number_integer()) {
            Log::Error(std::string("Mesh shape: \"") + key + "\" must be an integer");
            ok = false;
            return;
        }
        out = it->get<int>();
    };
    if (auto it = json.find("size"); it != json.end()) {
        bool isPlane = desc.kind == MeshShapeKind::Plane;
        // Depends on the kind having been read already: a plane gives two numbers, which land in x
        // and z.
        size_t expected = isPlane ? 2 : 3;
        if (!it->is_array() || it->size() != expected ||
            !std::all_of(it->begin(), it->end(), [](const nlohmann::json& v) { return v.is_number(); })) {
            Log::Error(std::string("Mesh shape: \"size\" must be ") + (isPlane ? "[x, z]" : "[x, y, z]"));
            ok = false;
        } else if (isPlane) {
            desc.size = {(*it)[0].get<float>(), 0.0f, (*it)[1].get<float>()};
        } else {
            desc.size = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
        }
    }
    // Read whatever the kind, so a wrongly typed field fails the whole description even where the
    // kind has no use for it.
    readFloat("cornerRadius", desc.cornerRadius);
    readFloat("radius", desc.radius);
    readFloat("height", desc.height);
    readInt("subdivisions", desc.subdivisions);
    readInt("segments", desc.segments);
    readInt("rings", desc.rings);
    readFloat("taper", desc.taper);
    readFloat("sag", desc.sag);
    readFloat("bend", desc.bend);
    if (auto it = json.find("caps"); it != json.end()) {
        if (!it->is_boolean()) {
            Log::Error("Mesh shape: \"caps\" must be true or false");
            ok = false;
        } else {
            desc.caps = it->get<bool>();
        }
    }
    if (!ok) return std::nullopt;
    return desc;
}

// Writes the fields as they stand, without clamping. Shaping values left out for being 0 come back
// as 0, because that is their default.
nlohmann::json MeshShapeDesc::ToJson() const {
    nlohmann::json json;
    json["kind"] = MeshShapeKindName(kind);
    switch (kind) {
    case MeshShapeKind::Box:
        json["size"] = {size.x, size.y, size.z};
        json["subdivisions"] = subdivisions;
        break;
    case MeshShapeKind::RoundedBox:
        json["size"] = {size.x, size.y, size.z};
        json["cornerRadius"] = cornerRadius;
        json["segments"] = segments;
        json["subdivisions"] = subdivisions;
        break;
    case MeshShapeKind::Cylinder:
        json["radius"] = radius;
        json["height"] = height;
        json["segments"] = segments;
        json["subdivisions"] = subdivisions;
        json["caps"] = caps;
        break;
    case MeshShapeKind::Sphere:
        json["radius"] = radius;
        json["segments"] = segments;
        json["rings"] = rings;
        break;
    case MeshShapeKind::Plane:
        json["size"] = {size.x, size.z};
        json["subdivisions"] = subdivisions;
        break;
    }
    // Only where they shape something, so plain shapes read as they always did.
    if (taper != 0.0f) json["taper"] = taper;
    if (sag != 0.0f) json["sag"] = sag;
    if (bend != 0.0f) json["bend"] = bend;
    return json;
}

// Mixes in every field that operator== compares, one at a time, since hashing the struct's raw
// bytes would include padding. Equal descriptions must hash alike, so a field whose equal values
// can differ in bits needs the same care as the floats.
size_t MeshShapeDescHash::operator()(const MeshShapeDesc& desc) const {
    auto bits = [](float value) {
        value += 0.0f; // -0 and +0 compare equal, so they must hash alike
        uint32_t out;
        std::memcpy(&out, &value, sizeof out);
        return out;
    };
    size_t h = static_cast<size_t>(desc.kind);
    // Each step depends on the hash so far, so the order of fields matters and swapping two sizes
    // normally gives another hash.
    auto mix = [&h](size_t value) { h ^= value + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(bits(desc.size.x));
    mix(bits(desc.size.y));
    mix(bits(desc.size.z));
    mix(bits(desc.cornerRadius));
    mix(bits(desc.radius));
    mix(bits(desc.height));
    mix(static_cast<size_t>(desc.subdivisions));
    mix(static_cast<size_t>(desc.segments));
    mix(static_cast<size_t>(desc.rings));
    mix(desc.caps ? 1u : 0u);
    mix(bits(desc.taper));
    mix(bits(desc.sag));
    mix(bits(desc.bend));
    return h;
}

} // namespace Engine
