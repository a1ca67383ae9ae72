/*
 * Keeps the chair's list of details, swaps the shown one within a group and drives the painting
 * passes. OnCreate fills _allDetails from the root's grandchildren, and the passes work from that
 * list. Each pass rebuilds _preparedParts and _changeCounters and subscribes to the new parts; a
 * report from one of them makes the unit read the counters again and raise their mean. The pass
 * index only goes up, so one chair runs through its passes once.
 */
#include "Velmora/Presenter/BuildingUnit.h"

#include "Velmora/Component/SeatPoint.h"
#include "Velmora/Presenter/Detail.h"
#include "Velmora/Presenter/DetailPart.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/data/Instantiate.h"
#include "engine/paint/PaintChangeCounter.h"
#include "engine/services/Log.h"

namespace Velmora::Presenter {

namespace {
Engine::TypeRegistration<BuildingUnit, Engine::Component> registration;
constexpr const char* TypeLabel = "Velmora.Presenter.BuildingUnit";
} // namespace

Velmora::Component::SeatPoint* BuildingUnit::SeatPoint() const {
    return _seatPoint.Get();
}

// Warns only when asked: OnCreate asks and GroupActiveDetails does not, so a child without a
// Detail is not reported again when painting begins.
Detail* BuildingUnit::DetailOf(const Engine::SceneObject& object, bool warn) const {
    Detail* detail = object.GetComponent<Detail>();
    if (!detail && warn) {
        Engine::Log::Warning(std::string(TypeLabel) + ": '" + object.Path() +
                             "' is in a group container but has no Detail; the chair leaves it out.");
    }
    return detail;
}

void BuildingUnit::OnCreate() {
    _activeDetails.clear();
    const Engine::SceneObject& root = GetSceneObject();
    for (const auto& container : root.Children()) {
        for (const auto& child : container->Children()) {
            Detail* detail = DetailOf(*child, true);
            if (!detail) continue;
            // Its own flag, whatever its container's: the shop reads Init as worn from the start.
            if (child->ActiveSelf()) detail->SetInit(true);
            _allDetails.emplace_back(detail);
        }
    }
    if (_allDetails.empty()) Engine::Log::Warning("Velmora.Presenter.Detail: There are no details.");
    _seatPoint = GetComponentInChildren<Velmora::Component::SeatPoint>();
}

void BuildingUnit::OnStart() {
    // The details shown at creation were enabled before this and so did not move.
    for (const Engine::Ref<Detail>& detail : _allDetails) {
        if (Detail* live = detail.Get()) live->SetCanPerformMovement(true);
    }
}

void BuildingUnit::SetGroupDetail(Detail* detail) {
    if (!detail) {
        Engine::Log::Warning(std::string(TypeLabel) +
                             ": SetGroupDetail was given no detail; nothing changes.");
        return;
    }
    Engine::SceneObject* container = detail->GetSceneObject().Parent();
    if (!container) {
        Engine::Log::Warning(std::string(TypeLabel) + ": '" + detail->GetSceneObject().Path() +
                             "' is not in a group container; nothing changes.");
        return;
    }
    // Collected first, so the loop that switches objects on and off does not walk the container's
    // own child list meanwhile.
    std::vector<Detail*> siblings;
    for (const auto& child : container->Children()) {
        if (Detail* sibling = child->GetComponent<Detail>()) siblings.push_back(sibling);
    }
    for (Detail* sibling : siblings) {
        // Set before SetActive, because a detail enabled without this flag does not move.
        sibling->SetCanPerformMovement(true);
        sibling->GetSceneObject().SetActive(sibling == detail);
    }
}

void BuildingUnit::GroupActiveDetails() {
    _activeDetails = {};
    for (const auto& container : GetSceneObject().Children()) {
        for (const auto& child : container->Children()) {
            // Looks at the child's own flag, as OnCreate does; a hidden container does not leave
            // its details out.
            if (!child->ActiveSelf()) continue;
            if (Detail* detail = DetailOf(*child, false)) _activeDetails.emplace_back(detail);
        }
    }
}

// Shares its index with PrepareNextPartForWork, so a call to either moves the pass on: the first
// call prepares index 0, the next one index 1, whichever method is used.
void BuildingUnit::PrepareNextDetailForWork() {
    PrepareGroupForPainting(_previousPaintingGroupIndex);
    ++_previousPaintingGroupIndex;
}

void BuildingUnit::PrepareNextPartForWork() {
    PrepareGroupForPainting(_previousPaintingGroupIndex);
    ++_previousPaintingGroupIndex;
}

void BuildingUnit::PrepareGroupForPainting(int index) {
    // Both lists are emptied together, so a pass without parts leaves no counters of the previous
    // one in the mean.
    _preparedParts = {};
    _changeCounters = {};
    for (const Engine::Ref<Detail>& ref : _allDetails) {
        Detail* detail = ref.Get();
        if (!detail) continue;
        for (const Engine::Ref<DetailPart>& part : detail->PrepareGroupForPainting(index)) {
            _preparedParts.push_back(part);
            // A missing part still gets a null entry, which keeps the two lists equal in length
            // and order.
            _changeCounters.emplace_back(part ? part->ChangeCounter() : nullptr);
        }
    }
    // Never removed: a completed part stops reporting, so old handlers fall silent.
    for (const Engine::Ref<DetailPart>& ref : _preparedParts) {
        if (DetailPart* part = ref.Get()) {
            part->PaintedRationUpdated.Subscribe([this](float) { OnPartPaintedRatioUpdated(); }, this);
        }
    }
}

void BuildingUnit::OnPartPaintedRatioUpdated() {
    if (_changeCounters.empty()) {
        // Only a part outside the current pass can get here (one prepared by hand after its pass):
        // a mean over no parts has no value, so nothing is reported.
        Engine::Log::Warning(
            std::string(TypeLabel) +
            ": A part reported a painted ratio while the current pass has no parts; nothing is "
            "reported.");
        return;
    }
    // A null counter adds nothing to the sum but still counts in the divisor: ratios of 0.5 and
    // 0.25 plus one null give 0.75 / 3 = 0.25.
    float sum = 0.0f;
    for (const Engine::Ref<Engine::PaintChangeCounter>& counter : _changeCounters) {
        if (Engine::PaintChangeCounter* live = counter.Get()) sum += live->PaintedRatio();
    }
    DetailPartPaintedRatioUpdated.Raise(sum / static_cast<float>(_changeCounters.size()));
}

void BuildingUnit::CompleteDetails() {
    for (const Engine::Ref<Detail>& detail : _allDetails) {
        if (Detail* live = detail.Get()) live->CompleteParts();
    }
}

void BuildingUnit::FixToPoint(Engine::Transform& point) {
    Engine::Transform& transform = GetTransform();
    // The pose is taken from point before the chair becomes its child.
    transform.SetPosition(point.Position());
    transform.SetRotation(point.Rotation());
    GetSceneObject().SetParent(&point.GetSceneObject(), true);
}

BuildingUnit* BuildingUnit::Clone() const {
    return Engine::Instantiate(*this);
}

} // namespace Velmora::Presenter
