/*
 * Follows the stroke painter once a frame and shows its result on three objects. OnLateUpdate asks
 * the painter whether a stroke is landing, then places the mark, turns the spray effect and
 * recolours the body. Each of the three is skipped when its reference is missing, so a partly
 * authored can still works.
 */
#include "Velmora/Component/SprayCanLook.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Rotation.h"
#include "engine/paint/PaintSphere.h"
#include "engine/paint/StrokePainter.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace Velmora::Component {

namespace {
Engine::TypeRegistration<SprayCanLook, Engine::Component> registration;
}

void SprayCanLook::Describe(Engine::TypeBuilder<SprayCanLook>& type) {
    type.Field("painter", &SprayCanLook::painter)
        .Field("brush", &SprayCanLook::brush)
        .Field("mark", &SprayCanLook::mark)
        .Field("spray", &SprayCanLook::spray)
        .Field("body", &SprayCanLook::body)
        .Field("markLift", &SprayCanLook::markLift);
}

void SprayCanLook::OnStart() {
    // Hidden until the first late update finds a stroke that lands.
    ShowMark(false);
}

void SprayCanLook::ShowMark(bool shown) {
    if (Engine::Transform* markTransform = mark.Get()) {
        Engine::SceneObject& object = markTransform->GetSceneObject();
        if (object.ActiveSelf() != shown) object.SetActive(shown);
    }
}

void SprayCanLook::OnLateUpdate() {
    Engine::StrokePainter* stroke = painter.Get();
    const bool spraying = stroke && stroke->IsActiveAndEnabled();
    const bool landing = spraying && stroke->LastHit().has_value();
    ShowMark(landing);
    if (landing && mark) {
        const Engine::Vector3 normal = stroke->LastHitNormal();
        mark->SetPosition(*stroke->LastHit() + normal * markLift);
        mark->SetRotation(Engine::Rotation::FromToRotation(Engine::Vectors::Up, normal));
    }
    if (Engine::Transform* emitter = spray.Get(); emitter && stroke) {
        // A landed stroke aims from the emitter to the hit; otherwise CastFrom supplies the
        // direction. If that fails too, the zero vector leaves the emitter's rotation alone.
        Engine::Vector3 from, direction;
        float length = 0.0f;
        if (landing)
            direction = *stroke->LastHit() - emitter->Position();
        else if (!stroke->CastFrom(from, direction, length))
            direction = Engine::Vector3(0.0f);
        // A squared length, so the limit is 0.0001 units; a shorter vector gives no usable
        // direction.
        if (glm::dot(direction, direction) > 1e-8f)
            emitter->SetRotation(Engine::Rotation::LookRotation(direction));
    }
    Engine::MeshRenderer* renderer = body.Get();
    Engine::PaintSphere* sphere = brush.Get();
    // _bodyColor starts empty and so differs from any colour, which makes the first pass write it.
    if (renderer && sphere && _bodyColor != sphere->Color()) {
        _bodyColor = sphere->Color();
        renderer->InstanceMaterial(0)->color = *_bodyColor;
    }
}

} // namespace Velmora::Component
