/*
 * Ties each field of an animator state to a name through the type builder, and registers the
 * record type with a static object built at program start.
 */
#include "engine/animation/AnimatorState.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
RecordRegistration<AnimatorState> registration;
}

void AnimatorState::Describe(TypeBuilder<AnimatorState>& type) {
    type.Field("name", &AnimatorState::name)
        .Field("duration", &AnimatorState::duration)
        .Field("loop", &AnimatorState::loop)
        .Field("next", &AnimatorState::next)
        .Field("transitions", &AnimatorState::transitions)
        .Field("position", &AnimatorState::position)
        .Field("rotation", &AnimatorState::rotation);
}

} // namespace Engine
