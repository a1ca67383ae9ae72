#pragma once
// Marks an object's mesh as paintable: while this component is enabled, brushes paint into the
// object's PaintableTexture, at the texels whose surface points (baked once per mesh and texture
// size) lie inside the brush, under the object's current transform. The bake is made when the
// surface is instantiated or created (with its level, enabled or not, shown or not), so no frame
// of play waits for it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Engine {

class MeshBake;
class MeshFilter;
class PaintableTexture;
struct SphereBrush;

class PaintableSurface : public Component {
public:
    static void Describe(TypeBuilder<PaintableSurface>& type);

    /// Stamps the brush once; how many texels changed. Nothing while disabled, and nothing (after
    /// one warning) without a mesh filter or a paintable texture on the object.
    size_t Paint(const SphereBrush& brush);
    /// The bake for the object's mesh at the texture's size; null without either.
    std::shared_ptr<const MeshBake> Bake();
    PaintableTexture* Texture() const;
    /// Bakes now when the object has its mesh and texture; quietly nothing otherwise (a surface
    /// set up later bakes, or warns, on its first stamp).
    void Prewarm();

protected:
    void OnCreate() override;

private:
    MeshFilter* Filter() const;
    // The object's first mesh filter and paintable texture, as GetComponent finds them: a stamp
    // then costs no walk over the object's components. Looked up again once they are gone
    // (components are added after the others, so while they live they stay the first).
    mutable Ref<MeshFilter> _filter;
    mutable Ref<PaintableTexture> _texture;
    // Held while the surface lives, so the shared cache keeps it.
    std::shared_ptr<const MeshBake> _bake;
    uint64_t _bakeMeshRevision = 0; // the revision of the mesh _bake was asked for
    bool _warned = false;
};

} // namespace Engine
