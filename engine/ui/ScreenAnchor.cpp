#include "engine/ui/ScreenAnchor.h"

#include "engine/camera/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {
TypeRegistration<ScreenAnchor, Component> registration;
// Far enough outside any reference screen to be drawn nowhere.
constexpr float OffScreen = -100000.0f;
}

void ScreenAnchor::Describe(TypeBuilder<ScreenAnchor>& type) {
    // Late in the late updates, so cameras have settled for the frame.
    type.Field("target", &ScreenAnchor::target).Field("worldOffset", &ScreenAnchor::worldOffset).ExecutionOrder(1000);
}

void ScreenAnchor::OnLateUpdate() { Follow(); }

bool ScreenAnchor::Follow() {
    auto* rect = dynamic_cast<RectTransform*>(&GetTransform());
    Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    Transform* point = target.Get();
    if (!rect || !canvas || !point) {
        if (!_warned)
            Log::Warning("ScreenAnchor on '" + GetSceneObject().Path() +
                         "' needs a target and a RectTransform under a canvas; it stays where it is.");
        _warned = true;
        return false;
    }
    // No camera: nothing is seen, so there is nowhere to be.
    Camera* camera = Camera::Main();
    if (!camera) return false;
    const Vector3 screen = camera->WorldToScreenPoint(point->Position() + worldOffset);
    const Vector2 screenSize = Camera::ScreenSize();
    const Vector2 canvasSize = canvas->Size();
    rect->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    if (screen.z <= 0.0f) {
        rect->anchoredPosition = {OffScreen, OffScreen};
        return true;
    }
    rect->anchoredPosition = {screen.x * canvasSize.x / screenSize.x, screen.y * canvasSize.y / screenSize.y};
    return true;
}

} // namespace Engine
