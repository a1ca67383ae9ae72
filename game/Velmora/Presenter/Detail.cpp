/*
 * Collects the paintable parts below a detail once, on creation, and hands them out for painting
 * one group index at a time. Preparing a group first completes the one prepared before it, and
 * each completion comes back to the detail through the part's event. Separately, enabling the
 * detail slides it from an offset to its rest position when movement is allowed.
 */
#include "Velmora/Presenter/Detail.h"

#include "Velmora/Model/BuildingUnitConfigDataSO.h"
#include "Velmora/Presenter/DetailPart.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/data/EnumInfo.h"
#include "engine/services/Log.h"
#include "engine/tween/Tweens.h"

namespace Velmora::Presenter {

namespace {
Engine::TypeRegistration<Detail, Engine::Component> registration;
Engine::EnumRegistration<Detail::AppearanceMovementType>
    movementNames({{"None", Detail::AppearanceMovementType::None},
                   {"UpDown", Detail::AppearanceMovementType::UpDown},
                   {"Side", Detail::AppearanceMovementType::Side},
                   {"BackFront", Detail::AppearanceMovementType::BackFront}});
} // namespace

void Detail::Describe(Engine::TypeBuilder<Detail>& type) {
    type.Field("relatedSprite", &Detail::relatedSprite)
        .Field("group", &Detail::group)
        .Field("price", &Detail::price)
        .Field("appearanceMovementType", &Detail::appearanceMovementType)
        .Field("sideMovementSign", &Detail::sideMovementSign);
}

void Detail::OnCreate() {
    // A group takes in the parts below its sub-details too.
    std::vector<Engine::Ref<DetailPart>> parts;
    for (DetailPart* part : GetComponentsInChildren<DetailPart>())
        parts.emplace_back(part);
    // Holding a value, even an empty list, marks that creation has run; until then Parts() returns
    // null and the painting methods have nothing to work on.
    _parts = std::move(parts);
    if (_parts->empty()) Engine::Log::Warning("Velmora.Presenter.Detail: There are no parts.");
}

void Detail::OnEnable() {
    if (CanPerformMovement()) PerformMovement();
}

void Detail::PerformMovement() {
    // A movement still running ends at once, so the detail always comes to rest at the same place.
    if (_movementTween.IsActive()) _movementTween.Complete();

    if (appearanceMovementType == AppearanceMovementType::None) return;

    Engine::Transform& transform = GetTransform();
    // Read only after the running slide was completed: a position caught halfway would become the
    // new rest, and the detail would drift when enabled again.
    const Engine::Vector3 rest = transform.Position();
    Model::BuildingUnitConfigData defaults;
    auto* config = Model::ConfigDataSO<Model::BuildingUnitConfigData>::Instance();
    const Model::BuildingUnitConfigData& data = config ? config->Data() : defaults;
    const float offset = data.detailMovementOffset;

    Engine::Vector3 start = rest;
    switch (appearanceMovementType) {
    case AppearanceMovementType::None:
        break;
    case AppearanceMovementType::UpDown:
        start.y += offset;
        break;
    case AppearanceMovementType::Side:
        // With a rest x of 2, an offset of 0.5 and a sign of -1 the slide starts at 1.5 and
        // returns to 2.
        start.x += offset * sideMovementSign;
        break;
    case AppearanceMovementType::BackFront:
        start.z += offset;
        break;
    }
    transform.SetPosition(start);
    _movementTween = Engine::Tweens::Move(transform, rest, data.detailMovementTime);
}

// The returned reference is to a member that the next call replaces, so a caller must copy the
// list to keep it past that.
const std::vector<Engine::Ref<DetailPart>>& Detail::PrepareGroupForPainting(int index) {
    if (_preparedParts) {
        for (const Engine::Ref<DetailPart>& part : *_preparedParts) {
            if (DetailPart* previous = part.Get()) previous->OnCompleted();
        }
    }
    // Emplaced before the early return, so the result is a valid empty list even without parts,
    // and the parts just completed are not completed again next time.
    _preparedParts.emplace();
    if (!_parts || _parts->empty()) return *_preparedParts;
    for (const Engine::Ref<DetailPart>& ref : *_parts) {
        DetailPart* part = ref.Get();
        if (!part || part->PaintingGroupIndex() != index) continue;
        PreparePart(*part);
        _preparedParts->push_back(ref);
    }
    return *_preparedParts;
}

void Detail::PreparePart(DetailPart& part) {
    part.Completed.Subscribe(this, &Detail::OnPartCompleted);
    part.PrepareForPainting();
}

void Detail::OnPartCompleted(DetailPart* part) {
    // Balances the Subscribe in PreparePart; a part prepared for a later pass would otherwise be
    // subscribed twice.
    if (part) part->Completed.Unsubscribe(this, &Detail::OnPartCompleted);
}

void Detail::CompleteParts() {
    if (!_parts) return;
    for (const Engine::Ref<DetailPart>& part : *_parts) {
        if (DetailPart* live = part.Get()) live->OnCompleted();
    }
}

} // namespace Velmora::Presenter
