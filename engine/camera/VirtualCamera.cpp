#include "engine/camera/VirtualCamera.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"

#include <algorithm>
#include <vector>

namespace Engine {

namespace {
TypeRegistration<VirtualCamera, Component> registration;

uint64_t nextActivation = 1;

// Kept in activation order, so the most recent is the last one in the running scene.
std::vector<VirtualCamera*>& Listed() {
    // Never freed, so virtual cameras that outlive static destruction can still take themselves out.
    static auto* cameras = new std::vector<VirtualCamera*>();
    return *cameras;
}

void Unlist(VirtualCamera* camera) {
    auto& cameras = Listed();
    auto found = std::find(cameras.begin(), cameras.end(), camera);
    if (found != cameras.end()) cameras.erase(found);
}
} // namespace

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& type) {
    type.Field("fieldOfView", &VirtualCamera::fieldOfView);
}

VirtualCamera::~VirtualCamera() {
    // Normally OnDisable has already taken it out; this covers ones freed by their holder.
    if (_activationOrder != 0) Unlist(this);
}

void VirtualCamera::OnEnable() {
    Unlist(this);
    Listed().push_back(this);
    _activationOrder = nextActivation++;
}

void VirtualCamera::OnDisable() {
    Unlist(this);
    _activationOrder = 0;
}

VirtualCamera* VirtualCamera::MostRecent() {
    Runtime* runtime = Runtime::Current();
    if (!runtime) return nullptr;
    const Scene* scene = &runtime->ActiveScene();
    const auto& cameras = Listed();
    for (auto it = cameras.rbegin(); it != cameras.rend(); ++it) {
        if ((*it)->GetSceneObject().GetScene() == scene) return *it;
    }
    return nullptr;
}

} // namespace Engine
