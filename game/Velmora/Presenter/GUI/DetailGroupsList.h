#pragma once
// The shop's strip of group tabs: a tab's click hides the lists of all other tabs and unselects
// them; the strip tells whether a tab is still enabled and can move the selection to the
// enabled tabs.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace Velmora::Presenter::GUI {

class DetailsGroupItem;

class DetailGroupsList : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<DetailGroupsList>& type);

    /// The tabs under the strip that were shown when it was created, in hierarchy order.
    const std::vector<Engine::Ref<DetailsGroupItem>>& Groups() const { return _groups; }
    /// Some tab still has its component enabled.
    bool HasEnabledGroup() const;

    /// Runs the click step of every enabled tab in tab order, so the last of them ends selected.
    void SwitchToEnabledGroup();
    /// Unselects every tab; shows or hides no list.
    void ScaleDownAllGroups();

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnGroupClicked(DetailsGroupItem* clicked);

    std::vector<Engine::Ref<DetailsGroupItem>> _groups;
};

} // namespace Velmora::Presenter::GUI
