#include "engine/render/SceneLighting.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <vector>

namespace Engine {

namespace {
TypeRegistration<SceneLighting, Component> registration;

std::vector<SceneLighting*>& Listed() {
    // Never freed, so lights that outlive static destruction can still take themselves out.
    static auto* lights = new std::vector<SceneLighting*>();
    return *lights;
}

void Unlist(SceneLighting* light) {
    auto& lights = Listed();
    auto found = std::find(lights.begin(), lights.end(), light);
    if (found != lights.end()) lights.erase(found);
}
} // namespace

SceneLighting::~SceneLighting() {
    // Normally OnDisable has already taken it out; this covers lights freed by their holder.
    if (_listed) Unlist(this);
}

void SceneLighting::OnEnable() {
    Unlist(this);
    Listed().push_back(this);
    _listed = true;
}

void SceneLighting::OnDisable() {
    Unlist(this);
    _listed = false;
}

SceneLighting* SceneLighting::Of(const Scene& scene) {
    SceneLighting* only = nullptr;
    int count = 0;
    for (SceneLighting* light : Listed()) {
        if (light->GetSceneObject().GetScene() != &scene) continue;
        only = light;
        ++count;
    }
    if (count <= 1) return only;
    // Several: the scene's order decides, which only a walk knows.
    for (SceneLighting* light : scene.FindAll<SceneLighting>()) {
        if (light->IsActiveAndEnabled()) return light;
    }
    return nullptr;
}

void SceneLighting::Describe(TypeBuilder<SceneLighting>& type) {
    type.Field("background", &SceneLighting::background)
        .Field("lightDirection", &SceneLighting::lightDirection)
        .Field("lightColor", &SceneLighting::lightColor)
        .Field("ambientColor", &SceneLighting::ambientColor);
}

void SceneLighting::ApplyTo(RenderSettings& settings) const {
    settings.background = background;
    settings.lightDirection = lightDirection;
    settings.lightColor = lightColor;
    settings.ambientColor = ambientColor;
}

} // namespace Engine
