#pragma once
// The extra looks of a shop row, beside what the row itself does: a short name under the icon
// ("Tall" for the detail "BackrestTall"), a "Current" badge over the icon of the detail the chair
// came with, and a greyed price while the balance cannot pay for it (a tap still does what it
// always does). On the row template, next to its DetailListItem.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/Text.h"

#include <string>

namespace Velmora::Presenter {
class Detail;
}

namespace Velmora::Presenter::GUI {

class DetailListItem;

class ShopRowLook : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<ShopRowLook>& type);

    Engine::Ref<Engine::Text> nameText;
    Engine::Ref<Engine::SceneObject> currentBadge;
    Engine::Color unaffordablePriceColor{0.62f, 0.62f, 0.65f, 1.0f};

    /// The detail's name without the words of its group, split into words: "BackrestTall" gives
    /// "Tall", "NoPillows" and a "StopIcon" detail give "None".
    static std::string ShortName(const Detail& detail);
    /// The same from the detail's object name and its icon's name.
    static std::string ShortName(const std::string& detailName, const std::string& iconName);
    bool PriceGreyed() const { return _greyed; }
    /// Set up: its row has been shown once (set up as it is shown, before the frame that shows it).
    bool Started() const;

protected:
    void OnEnable() override;
    void OnStart() override;
    void OnLateUpdate() override;

private:
    void Prepare();
    void RefreshPrice();
    Engine::Ref<DetailListItem> _item;
    Engine::Color _priceColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool _greyed = false;
};

} // namespace Velmora::Presenter::GUI
