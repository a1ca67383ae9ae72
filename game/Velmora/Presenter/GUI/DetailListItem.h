#pragma once
// One row of a shop list: stands for one detail of the chair, shows its icon and price, reports
// taps and shows itself selected or not. Rows are copies of the row template of the
// miscellaneous configuration, made once per level.
#include "Velmora/Model/DetailGroup.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace Velmora::Presenter {
class Detail;
}

namespace Velmora::Presenter::GUI {

class DetailListItem : public Engine::Component, public Engine::IPointerClickHandler {
public:
    /// Shows the price.
    Engine::Ref<Engine::Text> text;
    /// Shows the icon; carries the row's outline.
    Engine::Ref<Engine::Image> image;

    Engine::Event<DetailListItem*> Clicked;

    static void Describe(Engine::TypeBuilder<DetailListItem>& type);

    /// A new row for the detail, at the top of the scene; null (after an error) without a template.
    static DetailListItem* Add(Detail* relatedDetail);
    /// One new row per detail, in the same order.
    static std::vector<DetailListItem*> Add(const std::vector<Engine::Ref<Detail>>& relatedDetails);

    void Init(Detail* relatedDetail);
    /// Highlight white, outline off.
    void Deselect();

    Detail* RelatedDetail() const;
    /// The group of the related detail; None when there is none.
    Model::DetailGroup Group() const;

    void OnPointerClick(Engine::PointerEventData& eventData) override;

    /// Set up for its detail: done when the row is first shown, before the frame that shows it.
    bool Prepared() const { return _prepared; }

protected:
    void OnEnable() override;
    void OnStart() override;

private:
    void Prepare();
    void Select();
    /// The image on the first child: the selection highlight.
    Engine::Image* Highlight() const;

    Engine::Ref<Detail> _relatedDetail;
    int _price = 0;
    static constexpr const char* _postFix = "$";
    Engine::Ref<Engine::Outline> _outline;
    bool _prepared = false;
};

} // namespace Velmora::Presenter::GUI
