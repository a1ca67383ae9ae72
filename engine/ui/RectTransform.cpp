#include "engine/ui/RectTransform.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"
#include "engine/ui/Canvas.h"

#include <memory>

namespace Engine {

namespace {
TypeRegistration<RectTransform, Transform> registration;
}

void RectTransform::Describe(TypeBuilder<RectTransform>& type) {
    type.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}

SceneObject* RectTransform::CreateObject(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(std::move(name), std::make_unique<RectTransform>());
    if (parent) return parent->AdoptChild(std::move(object));
    Runtime* runtime = Runtime::Current();
    if (!runtime) {
        Log::Error("RectTransform::CreateObject: no runtime is running; give the object a parent or create a "
                   "runtime first.");
        return nullptr;
    }
    return runtime->ActiveScene().Add(std::move(object));
}

const RectTransform* RectTransform::ParentRect() const {
    if (!IsAttached()) return nullptr;
    SceneObject* parent = GetSceneObject().Parent();
    return parent ? ComponentCast::To<RectTransform>(&parent->GetTransform()) : nullptr;
}

Canvas* RectTransform::GetCanvas() const {
    for (const RectTransform* rect = this; rect; rect = rect->ParentRect()) {
        if (!rect->IsAttached()) return nullptr;
        if (Canvas* canvas = rect->GetSceneObject().GetComponent<Canvas>()) return canvas;
    }
    return nullptr;
}

Vector2 RectTransform::Size() const {
    if (IsAttached()) {
        if (Canvas* canvas = GetSceneObject().GetComponent<Canvas>()) return canvas->Size();
    }
    const RectTransform* parent = ParentRect();
    Vector2 parentSize = parent ? parent->Size() : Vector2(0.0f);
    return sizeDelta + (anchorMax - anchorMin) * parentSize;
}

Rect RectTransform::LocalRect() const {
    Vector2 size = Size();
    return Rect(-pivot * size, size);
}

bool RectTransform::ComputeScreenFrame(ScreenFrame& frame) const {
    if (!IsAttached()) return false;
    if (Canvas* canvas = GetSceneObject().GetComponent<Canvas>()) {
        // A canvas is the screen: its own anchors, pivot and scale do not move it.
        frame = ScreenFrame{Vector2(0.0f), Vector2(1.0f), canvas->Size(), Vector2(0.0f)};
        return true;
    }
    const RectTransform* parent = ParentRect();
    ScreenFrame parentFrame;
    if (!parent || !parent->ComputeScreenFrame(parentFrame)) return false;

    // In the parent's units, its pivot at the origin.
    Vector2 parentMin = -parentFrame.pivot * parentFrame.size;
    Vector2 anchorLow = parentMin + anchorMin * parentFrame.size;
    Vector2 anchorHigh = parentMin + anchorMax * parentFrame.size;
    // The local position offsets the element from where its anchors put it (a shake moves it).
    Vector2 offset(LocalPosition().x, LocalPosition().y);
    Vector2 pivotInParent = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition + offset;

    Vector2 scale(LocalScale().x, LocalScale().y);
    frame.origin = parentFrame.origin + parentFrame.scale * pivotInParent;
    frame.scale = parentFrame.scale * scale;
    frame.size = sizeDelta + (anchorMax - anchorMin) * parentFrame.size;
    frame.pivot = pivot;
    return true;
}

Rect RectTransform::ScreenRect() const {
    ScreenFrame frame;
    if (!ComputeScreenFrame(frame)) return Rect();
    // Over-shrunk elements (a negative size) have no area rather than a flipped one.
    Vector2 size = glm::max(frame.size, Vector2(0.0f));
    Vector2 low = -frame.pivot * size;
    Vector2 high = low + size;
    // A negative scale mirrors the element; the rectangle is the same area either way.
    return Rect::FromCorners(frame.origin + frame.scale * low, frame.origin + frame.scale * high);
}

bool RectTransform::ScreenPointToLocal(Vector2 screenPoint, Vector2& local) const {
    ScreenFrame frame;
    if (!ComputeScreenFrame(frame)) return false;
    // A zero scale collapses the element; every screen point then maps to its pivot.
    Vector2 offset = screenPoint - frame.origin;
    local.x = frame.scale.x != 0.0f ? offset.x / frame.scale.x : 0.0f;
    local.y = frame.scale.y != 0.0f ? offset.y / frame.scale.y : 0.0f;
    return true;
}

} // namespace Engine
