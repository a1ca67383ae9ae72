#include "engine/render/SceneLighting.h"

#include "engine/core/TypeInfo.h"
#include "engine/render/RenderSettings.h"

namespace Engine {

namespace {
TypeRegistration<SceneLighting, Component> registration;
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
