/*
 * Reads a mesh shape from JSON and writes it through the descriptor's own ToJson. Read settles the
 * kind first, because the kind decides how a size is parsed, then walks the keys into a local
 * descriptor. The caller's value is replaced only once the whole object has been read without a
 * new error in the context's list.
 */
#include "engine/render/MeshShapeDescCodec.h"

namespace Engine {

namespace {

// Message text only: a key added to the chain in Read has to be added here too, or the error for
// unknown fields leaves it out.
const char* const KnownFields =
    "kind, size, cornerRadius, radius, height, subdivisions, segments, rings, caps, taper, sag, bend";

// The kinds are listed by hand, so a new one shows up in the error messages only once it is added
// to this loop.
std::string KindNames() {
    std::string names;
    for (MeshShapeKind kind : {MeshShapeKind::Box, MeshShapeKind::RoundedBox, MeshShapeKind::Cylinder,
                               MeshShapeKind::Sphere, MeshShapeKind::Plane})
        names += (names.empty() ? "" : ", ") + std::string(MeshShapeKindName(kind));
    return names;
}

} // namespace

void FieldCodec<MeshShapeDesc>::Read(MeshShapeDesc& out, const Json& value, ReadContext& context) {
    if (!value.is_object())
        return context.Error("expected a mesh shape as an object, found " + JsonKindName(value));
    auto kindIt = value.find("kind");
    if (kindIt == value.end() || !kindIt->is_string()) {
        FieldScope scope(context, ".kind");
        return context.Error("a mesh shape needs a \"kind\" (one of: " + KindNames() + ")");
    }
    std::optional<MeshShapeKind> kind = MeshShapeKindFromName(kindIt->get<std::string>());
    if (!kind) {
        FieldScope scope(context, ".kind");
        return context.Error(std::string("\"").append(kindIt->get<std::string>()) +
                             "\" is not a mesh shape (one of: " + KindNames() + ")");
    }

    // Starts from the defaults rather than from out, so a field missing in the JSON does not keep
    // the value out held before.
    MeshShapeDesc desc;
    desc.kind = *kind;
    // The list may already hold errors from elsewhere, so the count is compared instead of testing
    // for empty: 2 before and 3 after means this shape failed and out stays as it was.
    size_t errorsBefore = context.errors ? context.errors->size() : 0;
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string& key = it.key();
        FieldScope scope(context, "." + key);
        // Already read above; without this skip it would be reported as an unknown field.
        if (key == "kind") continue;
        if (key == "size") {
            if (desc.kind == MeshShapeKind::Plane) {
                // A plane's two numbers go to x and z: [2, 3] becomes the size {2, 0, 3}.
                Vector2 size = {desc.size.x, desc.size.z};
                FieldCodec<Vector2>::Read(size, *it, context);
                desc.size = {size.x, 0.0f, size.y};
            } else {
                FieldCodec<Vector3>::Read(desc.size, *it, context);
            }
        } else if (key == "cornerRadius") {
            FieldCodec<float>::Read(desc.cornerRadius, *it, context);
        } else if (key == "radius") {
            FieldCodec<float>::Read(desc.radius, *it, context);
        } else if (key == "height") {
            FieldCodec<float>::Read(desc.height, *it, context);
        } else if (key == "subdivisions") {
            FieldCodec<int>::Read(desc.subdivisions, *it, context);
        } else if (key == "segments") {
            FieldCodec<int>::Read(desc.segments, *it, context);
        } else if (key == "rings") {
            FieldCodec<int>::Read(desc.rings, *it, context);
        } else if (key == "taper") {
            FieldCodec<float>::Read(desc.taper, *it, context);
        } else if (key == "sag") {
            FieldCodec<float>::Read(desc.sag, *it, context);
        } else if (key == "bend") {
            FieldCodec<float>::Read(desc.bend, *it, context);
        } else if (key == "caps") {
            FieldCodec<bool>::Read(desc.caps, *it, context);
        } else {
            context.Error(std::string("unknown field of a mesh shape (known: ") + KnownFields + ")");
        }
    }
    // Out-of-range sizes are not errors: building the mesh clamps them with a warning, as in code.
    if (context.errors && context.errors->size() != errorsBefore) return;
    out = desc;
}

Json FieldCodec<MeshShapeDesc>::Write(const MeshShapeDesc& value, WriteContext&) {
    return value.ToJson();
}

} // namespace Engine
