/*
 * Gathers the virtual cameras and builds the camera state machine from them. Init must run before
 * StateMachine() returns anything, and it may run again: the old machine is then set aside and a
 * new one takes its place. Missing cameras are logged, yet a machine is still built.
 */
#include "Velmora/Presenter/CameraPresenter.h"

#include "Velmora/Presenter/VCamera.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"

namespace Velmora::Presenter {

namespace {
Engine::TypeRegistration<CameraPresenter, Engine::Component> registration;

// Built on the first call and kept, so the messages share one string.
const std::string& ClassName() {
    static const std::string name = Engine::DottedTypeName(typeid(CameraPresenter));
    return name;
}
} // namespace

void CameraPresenter::Describe(Engine::TypeBuilder<CameraPresenter>& type) {
    type.Field("virtualCamerasContainer", &CameraPresenter::virtualCamerasContainer);
}

CameraPresenter::~CameraPresenter() = default;

void CameraPresenter::Init(Engine::Transform* targetTransform) {
    std::vector<VCamera*> cameras;
    if (Engine::SceneObject* container = virtualCamerasContainer.Get()) {
        cameras.reserve(container->ChildCount());
        for (size_t i = 0; i < container->ChildCount(); ++i) {
            Engine::SceneObject* child = container->Child(i);
            if (auto* camera = child->GetComponent<VCamera>()) {
                cameras.push_back(camera);
            } else {
                Engine::Log::Warning(ClassName() + ": The virtual camera '" + child->Path() +
                                     "' has no VCamera; it is left out.");
            }
        }
    } else {
        Engine::Log::Warning(ClassName() + ": virtualCamerasContainer is not set.");
    }
    if (cameras.empty()) Engine::Log::Warning(ClassName() + ": There is no virtual cameras.");

    // Moved away before the assignment below, which would otherwise destroy the machine that
    // others may still point to.
    if (_stateMachine) _replacedStateMachines.push_back(std::move(_stateMachine));
    _stateMachine = std::make_unique<Systems::CameraStateMachine>(cameras, &GetTransform(), targetTransform);
}

} // namespace Velmora::Presenter
