#pragma once
// Lets content author a MeshShapeDesc field, in the same form MeshShapeDesc::FromJson reads:
//   {"kind": "roundedBox", "size": [1, 0.3, 1], "cornerRadius": 0.1, "segments": 8}
// (a plane's size is [x, z]). Missing fields keep their defaults; a malformed kind or field is an
// error of the file, named by its field path like every other authored value.
#include "engine/data/FieldCodec.h"
#include "engine/mesh/MeshShapeDesc.h"

namespace Engine {

template <>
struct FieldCodec<MeshShapeDesc> {
    static std::string TypeName() { return "mesh shape"; }
    static void Read(MeshShapeDesc& out, const Json& value, ReadContext& context);
    static Json Write(const MeshShapeDesc& value, WriteContext& context);
    static void Copy(const MeshShapeDesc& from, MeshShapeDesc& to, CopyContext&) { to = from; }
};

} // namespace Engine
