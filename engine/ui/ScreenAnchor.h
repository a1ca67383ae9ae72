#pragma once
// Keeps a screen element over a point in the world, as a name tag over a head: after the updates
// of each frame its RectTransform is placed, from the canvas's lower-left corner, where the main
// camera sees the target's position plus worldOffset. While the point is behind the camera the
// element is moved off the screen.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"

namespace Engine {

template <class T>
class TypeBuilder;

class ScreenAnchor : public Component {
public:
    /// Authored: "target", "worldOffset".
    static void Describe(TypeBuilder<ScreenAnchor>& type);

    Ref<Transform> target;
    Vector3 worldOffset{0.0f};

    /// Places the element now; false (and nothing moved) without a target, a canvas or a camera.
    bool Follow();

protected:
    void OnLateUpdate() override;

private:
    bool _warned = false;
};

} // namespace Engine
