/*
 * Turns its object on each update to match the main camera's orientation. OnCreate looks up the
 * camera and the object's own transform once, and OnUpdate works from these two references and
 * leaves the rotation alone when either is gone.
 */
#include "Velmora/Component/Billboard.h"

#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"

namespace Velmora::Component {

namespace {
Engine::TypeRegistration<Billboard, Engine::Component> registration;
}

void Billboard::OnCreate() {
    _camera = Engine::Camera::Main();
    _transform = &GetTransform();
    if (!_camera) {
        Engine::Log::Warning("Velmora.Component.Billboard: There is no main camera when '" + Name() +
                             "' is created; it keeps its rotation.");
    }
}

void Billboard::OnUpdate() {
    Engine::Camera* camera = _camera.Get();
    Engine::Transform* self = _transform.Get();
    if (!camera || !self) return;
    const Engine::Quaternion view = camera->GetTransform().Rotation();
    // The target is one unit from the object's own position, so only the camera's rotation affects
    // the result.
    self->LookAt(self->Position() + view * Engine::Vector3(0.0f, 0.0f, -1.0f), view * Engine::Vectors::Up);
}

} // namespace Velmora::Component
