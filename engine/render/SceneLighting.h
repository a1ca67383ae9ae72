#pragma once
// A scene's own light: the first enabled one on an active object replaces the renderer's
// background, directional light and ambient term while its scene is drawn, so each level can be
// lit as its own place. Without one the renderer's settings stand.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace Engine {

template <class T>
class TypeBuilder;
class Scene;
struct RenderSettings;

class SceneLighting : public Component {
public:
    /// Authored: "background", "lightDirection", "lightColor", "ambientColor" (from the sky),
    /// "groundColor" (from below), "shadowStrength", "floorHeight" (see RenderSettings). A room
    /// authored before the ground colour existed gets its sky's.
    static void Describe(TypeBuilder<SceneLighting>& type);

    Color background{0.62f, 0.74f, 0.86f, 1.0f};
    /// The way the light travels, in world space (need not be normalised).
    Vector3 lightDirection{0.35f, -1.0f, 0.55f};
    Color lightColor{0.75f, 0.75f, 0.72f, 1.0f};
    Color ambientColor{0.38f, 0.38f, 0.42f, 1.0f};
    /// Alpha 0: not authored, the sky's ambient is used from below too.
    Color groundColor{0.0f, 0.0f, 0.0f, 0.0f};
    float shadowStrength = 0.45f;
    float floorHeight = 0.0f;

    ~SceneLighting() override;

    void ApplyTo(RenderSettings& settings) const;

    /// The scene's light: its first enabled one on an active object, in the scene's order; null
    /// when it has none. The enabled ones are listed as they come and go, so a frame does not
    /// walk the scene to find it.
    static SceneLighting* Of(const Scene& scene);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool _listed = false;
};

} // namespace Engine
