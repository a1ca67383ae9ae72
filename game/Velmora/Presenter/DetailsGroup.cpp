/*
 * Spreads the movement flag of a composite detail over its direct children, which are looked up on
 * first use and kept from then on.
 */
#include "Velmora/Presenter/DetailsGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

namespace Velmora::Presenter {

namespace {
Engine::TypeRegistration<DetailsGroup, Detail> registration;
}

bool DetailsGroup::CanPerformMovement() const {
    return Detail::CanPerformMovement();
}

void DetailsGroup::SetCanPerformMovement(bool value) {
    Detail::SetCanPerformMovement(value);
    for (const Engine::Ref<Detail>& detail : Details()) {
        if (Detail* sub = detail.Get()) sub->SetCanPerformMovement(value);
    }
}

const std::vector<Engine::Ref<Detail>>& DetailsGroup::Details() {
    // An empty optional means the children were not read yet; a group without children stores an
    // empty vector and is not searched again.
    if (!_details) {
        std::vector<Engine::Ref<Detail>> details;
        const Engine::SceneObject& object = GetSceneObject();
        details.reserve(object.ChildCount());
        // Three children of which the second carries no Detail give three slots, with slot 1
        // empty.
        for (const auto& child : object.Children())
            details.emplace_back(child->GetComponent<Detail>());
        _details = std::move(details);
    }
    return *_details;
}

// The same step as any detail's: the parts below the sub-details are the group's parts.
void DetailsGroup::OnCreate() {
    Detail::OnCreate();
}

} // namespace Velmora::Presenter
