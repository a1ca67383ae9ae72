#include "engine/render/MeshFilter.h"

#include "engine/core/TypeInfo.h"
#include "engine/mesh/MeshShapes.h"
#include "engine/render/MeshShapeDescCodec.h"

namespace Engine {

namespace {
TypeRegistration<MeshFilter, Component> registration;
}

void MeshFilter::Describe(TypeBuilder<MeshFilter>& type) {
    type.Field("shape", &MeshFilter::shape);
}

std::shared_ptr<const Mesh> MeshFilter::GetMesh() const {
    if (_mesh) return _mesh;
    // The shape is a public field, so it is compared rather than tracked.
    if (!_shapeMesh || !(_builtShape == shape)) {
        _shapeMesh = MeshShapes::Shared(shape);
        _builtShape = shape;
    }
    return _shapeMesh;
}

} // namespace Engine
