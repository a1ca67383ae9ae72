#pragma once
// The shop list of one detail group: takes in the rows of its group, reports the row the player
// tapped, keeps a single row highlighted and tells the cheapest price among its rows. Its rows
// live in its content container, the first child of its first child.
#include "Velmora/Model/DetailGroup.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <vector>

namespace Velmora::Presenter::GUI {

class DetailListItem;

class DetailsList : public Engine::Component {
public:
    Model::DetailGroup group = Model::DetailGroup::None;
    Engine::Event<DetailListItem*> Clicked;
    /// False once the group has been bought; it never opens again.
    bool Available = false;

    static void Describe(Engine::TypeBuilder<DetailsList>& type);

    Model::DetailGroup Group() const { return group; }
    /// The lowest price among the rows, the disabled row of the chair's initial detail included;
    /// 2147483647 for a list without rows.
    int MinItemPrice() const;

    /// Moves the rows of this group into the content container, then collects the rows shown
    /// under the list. Called once per level, while the list is shown.
    void FillWithSuitable(const std::vector<DetailListItem*>& items);

    const std::vector<Engine::Ref<DetailListItem>>& Items() const { return _items; }

protected:
    void OnCreate() override;

private:
    void OnItemClicked(DetailListItem* item);

    std::vector<Engine::Ref<DetailListItem>> _items;
};

} // namespace Velmora::Presenter::GUI
