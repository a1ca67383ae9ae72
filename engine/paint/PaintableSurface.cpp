/*
 * Turns a brush stamp into texel changes by pairing the object's mesh with its texture through a
 * bake. Paint asks Bake for it on each stamp, so a changed mesh revision or texture size is
 * noticed there. Creation takes the same path through Prewarm, and both find the sibling
 * components through cached lookups.
 */
#include "engine/paint/PaintableSurface.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/paint/MeshBake.h"
#include "engine/paint/MeshBakeCache.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/paint/SphereBrush.h"
#include "engine/render/MeshFilter.h"
#include "engine/services/Log.h"

namespace Engine {

namespace {
TypeRegistration<PaintableSurface, Component> registration;
}

void PaintableSurface::Describe(TypeBuilder<PaintableSurface>&) {}

void PaintableSurface::OnCreate() {
    Prewarm();
}

// Checks for both components and the mesh before calling Bake, which would otherwise log and use
// up its single warning.
void PaintableSurface::Prewarm() {
    MeshFilter* filter = Filter();
    if (filter && Texture() && filter->GetMesh()) Bake();
}

PaintableTexture* PaintableSurface::Texture() const {
    if (PaintableTexture* texture = _texture.Get()) return texture;
    PaintableTexture* texture = GetComponent<PaintableTexture>();
    _texture = texture;
    return texture;
}

MeshFilter* PaintableSurface::Filter() const {
    if (MeshFilter* filter = _filter.Get()) return filter;
    MeshFilter* filter = GetComponent<MeshFilter>();
    _filter = filter;
    return filter;
}

std::shared_ptr<const MeshBake> PaintableSurface::Bake() {
    MeshFilter* filter = Filter();
    PaintableTexture* texture = Texture();
    if (!filter || !texture) {
        if (!_warned) {
            Log::Warning("PaintableSurface on '" + GetSceneObject().Path() +
                         "' needs a MeshFilter and a PaintableTexture on its object.");
            _warned = true;
        }
        return nullptr;
    }
    std::shared_ptr<const Mesh> mesh = filter->GetMesh();
    if (!mesh) return nullptr;
    const PaintTexture& pixels = texture->Texture();
    // The held bake fits one mesh revision and one size: a 256 x 256 bake is replaced if the
    // texture is now 512 x 256.
    if (!_bake || _bakeMeshRevision != mesh->Revision() || _bake->Width() != pixels.Width() ||
        _bake->Height() != pixels.Height()) {
        _bake = MeshBakeCache::Shared().Get(*mesh, pixels.Width(), pixels.Height());
        _bakeMeshRevision = mesh->Revision();
    }
    return _bake;
}

size_t PaintableSurface::Paint(const SphereBrush& brush) {
    if (!IsActiveAndEnabled()) return 0;
    std::shared_ptr<const MeshBake> bake = Bake();
    if (!bake) return 0;
    // A non-null bake means Bake has just had a texture from Texture(), which leaves it in
    // _texture, so no second lookup is needed.
    return brush.Paint(_texture->Texture(), *bake, GetTransform().LocalToWorldMatrix());
}

} // namespace Engine
