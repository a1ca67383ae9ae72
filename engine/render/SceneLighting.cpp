/*
 * Finds the light that belongs to a scene and copies it over the render settings. Lights join a
 * shared list in OnEnable and leave it in OnDisable; Of searches that list, and ApplyTo writes the
 * chosen light into the settings it is handed.
 */
#include "engine/render/SceneLighting.h"

#include "engine/core/EnabledList.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/RenderSettings.h"

#include <vector>

namespace Engine {

namespace {
TypeRegistration<SceneLighting, Component> registration;
} // namespace

// The flag keeps a light that was already taken out from being removed twice.
SceneLighting::~SceneLighting() {
    // Normally OnDisable has already taken it out; this covers lights freed by their holder.
    if (_listed) EnabledList<SceneLighting>::Remove(this);
}

void SceneLighting::OnEnable() {
    EnabledList<SceneLighting>::Add(this);
    _listed = true;
}

void SceneLighting::OnDisable() {
    EnabledList<SceneLighting>::Remove(this);
    _listed = false;
}

// One match in the list is the answer at once; only with two or more is the scene walked.
SceneLighting* SceneLighting::Of(const Scene& scene) {
    SceneLighting* only = nullptr;
    int count = 0;
    for (SceneLighting* light : EnabledList<SceneLighting>::Items()) {
        // The list is shared by all scenes, so lights of other scenes are skipped.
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
        .Field("ambientColor", &SceneLighting::ambientColor)
        .Field("groundColor", &SceneLighting::groundColor)
        .Field("shadowStrength", &SceneLighting::shadowStrength)
        .Field("floorHeight", &SceneLighting::floorHeight);
}

void SceneLighting::ApplyTo(RenderSettings& settings) const {
    settings.background = background;
    settings.lightDirection = lightDirection;
    settings.lightColor = lightColor;
    settings.ambientColor = ambientColor;
    // With alpha 0 the ground takes the sky's ambient, so surfaces get the same ambient whichever
    // way they face.
    settings.groundColor = groundColor.a > 0.0f ? groundColor : ambientColor;
    settings.shadowStrength = shadowStrength;
    settings.floorHeight = floorHeight;
}

} // namespace Engine
