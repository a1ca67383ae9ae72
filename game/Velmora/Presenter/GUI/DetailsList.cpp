/*
 * Holds the shop rows of one detail group: it takes the matching rows into its content container,
 * passes their taps on and tells their lowest price.
 */
#include "Velmora/Presenter/GUI/DetailsList.h"

#include "Velmora/Presenter/Detail.h"
#include "Velmora/Presenter/GUI/DetailListItem.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"

#include <limits>

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<DetailsList, Engine::Component> registration;
}

void DetailsList::Describe(Engine::TypeBuilder<DetailsList>& type) {
    type.Field("group", &DetailsList::group);
}

void DetailsList::OnCreate() {
    Available = true;
}

void DetailsList::FillWithSuitable(const std::vector<DetailListItem*>& items) {
    Engine::SceneObject* frame = GetSceneObject().Child(0);
    Engine::SceneObject* content = frame ? frame->Child(0) : nullptr;
    if (!content) {
        Engine::Log::Warning(
            TypeName() + ": '" + Name() +
            "' has no content container (the first child of its first child); it takes in no "
            "row.");
    }
    for (DetailListItem* item : items) {
        if (!content || !item || item->Group() != group) continue;
        Engine::Transform& transform = item->GetTransform();
        item->GetSceneObject().SetParent(content, true);
        // Resets the scale, rotation and depth the row has after moving from the scene's top into
        // the container; x and y are left alone.
        transform.SetLocalScale(Engine::Vector3(1.0f));
        transform.SetLocalEulerAngles(Engine::Vector3(0.0f));
        Engine::Vector3 position = transform.LocalPosition();
        position.z = 0.0f;
        transform.SetLocalPosition(position);
        item->Clicked.Subscribe(this, &DetailsList::OnItemClicked);
    }
    // Read back from the hierarchy, so the list holds the rows under it and not all those passed
    // in.
    _items.clear();
    for (DetailListItem* item : GetComponentsInChildren<DetailListItem>())
        _items.emplace_back(item);
    if (_items.empty()) Engine::Log::Warning(TypeName() + ": There are no items.");
}

void DetailsList::OnItemClicked(DetailListItem* item) {
    // The shop hears of the pick first; the clicked row is passed over below because it selects
    // itself after this returns.
    Clicked.Raise(item);
    for (const auto& other : _items) {
        if (other && other.Get() != item) other->Deselect();
    }
}

int DetailsList::MinItemPrice() const {
    // Prices 40, 25 and 60 give 25; without a row that has a detail the start value stays and
    // cannot lower the shop's minimum.
    int min = std::numeric_limits<int>::max();
    for (const auto& item : _items) {
        Detail* detail = item ? item->RelatedDetail() : nullptr;
        if (detail && detail->Price() < min) min = detail->Price();
    }
    return min;
}

} // namespace Velmora::Presenter::GUI
