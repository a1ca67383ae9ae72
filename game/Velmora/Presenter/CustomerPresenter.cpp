/*
 * Puts a customer and what it holds in place by re-parenting transforms, and turns winning and
 * losing into an animator state plus a sound. A held item goes under the mount and is later read
 * back as the mount's first child, so this class keeps no separate record of it. The authored
 * references may be empty: a missing one leads to a warning, and the step that needs it is
 * skipped.
 */
#include "Velmora/Presenter/CustomerPresenter.h"

#include "Velmora/Presenter/CustomerMotion.h"
#include "Velmora/Systems/GameSounds.h"

#include "engine/audio/Audio.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/data/Instantiate.h"
#include "engine/services/Log.h"

#include <string>

namespace Velmora::Presenter {

namespace {
Engine::TypeRegistration<CustomerPresenter, Engine::Component> registration;

const std::string& ClassName() {
    static const std::string name = Engine::DottedTypeName(typeid(CustomerPresenter));
    return name;
}

void ZeroLocalPose(Engine::Transform& transform) {
    transform.SetLocalRotation(Engine::IdentityRotation());
    transform.SetLocalPosition(Engine::Vector3(0.0f));
}
} // namespace

void CustomerPresenter::Describe(Engine::TypeBuilder<CustomerPresenter>& type) {
    type.Field("holdingMountPoint", &CustomerPresenter::holdingMountPoint)
        .Field("animator", &CustomerPresenter::animator)
        .Field("budgetText", &CustomerPresenter::budgetText);
}

void CustomerPresenter::OnCreate() {
    if (!GetComponent<CustomerMotion>()) GetSceneObject().AddComponent<CustomerMotion>();
}

void CustomerPresenter::SetHoldingItem(Engine::Transform* item) {
    Engine::Transform* mount = holdingMountPoint.Get();
    if (!item || !mount) {
        Engine::Log::Warning(ClassName() +
                             (item ? ": There is no holdingMountPoint on '" + Name() + "'; it holds nothing."
                                   : ": There is no item to hold."));
        return;
    }
    // Parenting comes first: zeroing before it would put the item at its old parent's origin, and
    // the keep-world flag would then hold it there.
    item->SetParent(mount, true);
    ZeroLocalPose(*item);
}

void CustomerPresenter::FixToPint(Engine::Transform* point) {
    if (!point) {
        Engine::Log::Warning(ClassName() + ": There is no point to fix '" + Name() + "' to.");
        return;
    }
    GetTransform().SetParent(point, true);
    ZeroLocalPose(GetTransform());
}

// The item stays under the mount; a caller that wants it elsewhere has to re-parent it.
Engine::Transform* CustomerPresenter::GetHoldingItem() const {
    Engine::Transform* mount = holdingMountPoint.Get();
    if (!mount || mount->ChildCount() == 0) {
        Engine::Log::Warning(ClassName() + ": Nothing to get.");
        return nullptr;
    }
    return mount->Child(0);
}

void CustomerPresenter::OnWin() {
    Play(winStateName);
    // The sound does not depend on the animator: without one, Play only warns and this line still
    // runs.
    Engine::Audio::Play(Systems::GameSounds::Win);
}

void CustomerPresenter::OnLose() {
    Play(loseStateName);
    Engine::Audio::Play(Systems::GameSounds::Lose);
}

void CustomerPresenter::Play(std::string_view state) {
    if (Engine::Animator* reactions = animator.Get()) {
        reactions->Play(state);
    } else {
        Engine::Log::Warning(ClassName() + ": There is no animator on '" + Name() + "' to play \"" +
                             std::string(state) + "\".");
    }
}

CustomerPresenter* CustomerPresenter::Clone() const {
    return Engine::Instantiate(*this);
}

void CustomerPresenter::SetBudgetAmount(int amount) {
    // Stored before the label is looked up, so after SetBudgetAmount(250) BudgetAmount() returns
    // 250 even when there is no label to show "250 $".
    _budgetAmount = amount;
    if (Engine::Text* text = budgetText.Get()) {
        text->text = std::to_string(amount) + " $";
    } else {
        Engine::Log::Warning(ClassName() + ": There is no budgetText on '" + Name() +
                             "' to show the budget.");
    }
}

} // namespace Velmora::Presenter
