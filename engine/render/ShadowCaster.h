#pragma once
// Marks a hierarchy that casts a shadow on the floor: every active, enabled, opaque MeshRenderer on
// its object and below is flattened onto the floor plane along the key light (fading with its
// height above the floor, each floor pixel darkened once), over a soft contact blob under the
// hierarchy's footprint. Cheap enough for a phone: no shadow map, one extra draw per part, and
// only floor pixels that the shadow covers are shaded.
#include "engine/core/Component.h"

namespace Engine {

template <class T>
class TypeBuilder;

class ShadowCaster : public Component {
public:
    /// Authored: "blob" (the soft contact shadow under the footprint, on by default).
    static void Describe(TypeBuilder<ShadowCaster>& type);

    bool blob = true;

    ~ShadowCaster() override;

    /// The enabled casters, in the order they were enabled (those of every loaded scene).
    static const std::vector<ShadowCaster*>& Enabled();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool _listed = false;
};

} // namespace Engine
