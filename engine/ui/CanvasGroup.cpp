/*
 * Looks from an object up through its parents and answers no at the first enabled group that
 * refuses input, so a nearer group that accepts input cannot override a refusing one above.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
TypeRegistration<CanvasGroup, Component> registration;
}

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& type) {
    type.Field("alpha", &CanvasGroup::alpha).Field("takesInput", &CanvasGroup::takesInput);
}

bool CanvasGroup::TakesInputAt(const SceneObject& object) {
    for (const SceneObject* at = &object; at; at = at->Parent()) {
        const CanvasGroup* group = at->GetComponent<CanvasGroup>();
        if (group && group->IsEnabled() && !group->takesInput) return false;
    }
    return true;
}

} // namespace Engine
