#include "engine/camera/VirtualCamera.h"

#include "engine/core/EnabledList.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"

#include <vector>

namespace Engine {

namespace {
TypeRegistration<VirtualCamera, Component> registration;

uint64_t nextActivation = 1;
} // namespace

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& type) {
    type.Field("fieldOfView", &VirtualCamera::fieldOfView);
}

VirtualCamera::~VirtualCamera() {
    // Normally OnDisable has already taken it out; this covers ones freed by their holder.
    if (_activationOrder != 0) EnabledList<VirtualCamera>::Remove(this);
}

void VirtualCamera::OnEnable() {
    EnabledList<VirtualCamera>::Add(this);
    _activationOrder = nextActivation++;
}

void VirtualCamera::OnDisable() {
    EnabledList<VirtualCamera>::Remove(this);
    _activationOrder = 0;
}

VirtualCamera* VirtualCamera::MostRecent() {
    Runtime* runtime = Runtime::Current();
    if (!runtime) return nullptr;
    const Scene* scene = &runtime->ActiveScene();
    // In activation order, so the most recent is the last one in the running scene.
    const auto& cameras = EnabledList<VirtualCamera>::Items();
    for (auto it = cameras.rbegin(); it != cameras.rend(); ++it) {
        if ((*it)->GetSceneObject().GetScene() == scene) return *it;
    }
    return nullptr;
}

} // namespace Engine
