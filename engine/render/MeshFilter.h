#pragma once
// Gives its object a mesh for the MeshRenderer beside it: the procedural shape content authors
// ({"shape": {"kind": "box", "size": [1, 1, 1]}}), or a mesh set from code, which wins.
#include "engine/core/Component.h"
#include "engine/mesh/Mesh.h"
#include "engine/mesh/MeshShapeDesc.h"

#include <memory>

namespace Engine {

template <class T>
class TypeBuilder;

class MeshFilter : public Component {
public:
    /// Authored: "shape".
    static void Describe(TypeBuilder<MeshFilter>& type);

    MeshShapeDesc shape;

    /// The mesh set from code, else the shared mesh of the current shape (built on first use and
    /// again whenever the shape changes). Never null.
    std::shared_ptr<const Mesh> GetMesh() const;
    /// Null goes back to the shape.
    void SetMesh(std::shared_ptr<const Mesh> mesh) { _mesh = std::move(mesh); }
    bool HasOwnMesh() const { return _mesh != nullptr; }

private:
    std::shared_ptr<const Mesh> _mesh;
    mutable std::shared_ptr<const Mesh> _shapeMesh;
    mutable MeshShapeDesc _builtShape;
};

} // namespace Engine
