/*
 * Names the target, both conditions and the wanted value of a transition for the type builder, and
 * registers the record type statically.
 */
#include "engine/animation/AnimatorTransition.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
RecordRegistration<AnimatorTransition> registration;
}

void AnimatorTransition::Describe(TypeBuilder<AnimatorTransition>& type) {
    type.Field("to", &AnimatorTransition::to)
        .Field("trigger", &AnimatorTransition::trigger)
        .Field("parameter", &AnimatorTransition::parameter)
        .Field("value", &AnimatorTransition::value);
}

} // namespace Engine
