/*
 * Copies one named bool from the source animator to the target on each update, under the same
 * parameter name on both.
 */
#include "Template/AnimatorBoolRelay.h"

#include "engine/core/TypeInfo.h"

namespace {
Engine::TypeRegistration<AnimatorBoolRelay, Engine::Component> registration;
}

void AnimatorBoolRelay::Describe(Engine::TypeBuilder<AnimatorBoolRelay>& type) {
    type.Field("source", &AnimatorBoolRelay::source)
        .Field("target", &AnimatorBoolRelay::target)
        .Field("parameter", &AnimatorBoolRelay::parameter);
}

void AnimatorBoolRelay::OnUpdate() {
    // While either reference is unset, the target is left as it is.
    if (source && target) target->SetBool(parameter, source->GetBool(parameter));
}
