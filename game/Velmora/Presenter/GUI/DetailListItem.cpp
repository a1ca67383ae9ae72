#include "Velmora/Presenter/GUI/DetailListItem.h"

#include "Velmora/Model/ConfigDataSO.h"
#include "Velmora/Model/MiscConfigData.h"
#include "Velmora/Presenter/Detail.h"

#include "engine/core/TypeInfo.h"
#include "engine/data/Instantiate.h"
#include "engine/services/Log.h"
#include "engine/ui/Sprite.h"

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<DetailListItem, Engine::Component> registration;

const Model::MiscConfigData* Config() {
    const auto* asset = Model::ConfigDataSO<Model::MiscConfigData>::Instance();
    return asset ? &asset->Data() : nullptr;
}

// Without the configuration asset the colour falls back to the default of MiscConfigData, so a
// selection can still be tinted.
Engine::Color SelectedColor() {
    const Model::MiscConfigData* config = Config();
    return config ? config->selectedColor : Model::MiscConfigData{}.selectedColor;
}
} // namespace

void DetailListItem::Describe(Engine::TypeBuilder<DetailListItem>& type) {
    type.Field("text", &DetailListItem::text).Field("image", &DetailListItem::image);
}

DetailListItem* DetailListItem::Add(Detail* relatedDetail) {
    const Model::MiscConfigData* config = Config();
    DetailListItem* sample = config ? config->shoppingListDetailSample.Get() : nullptr;
    if (!sample) {
        Engine::Log::Warning(Engine::DottedTypeName(typeid(DetailListItem)) +
                             ": There is no shop row template (shoppingListDetailSample of the miscellaneous "
                             "configuration); no row is made for the detail.");
        return nullptr;
    }
    DetailListItem* item = Engine::Instantiate(*sample);
    if (item) item->Init(relatedDetail);
    return item;
}

std::vector<DetailListItem*> DetailListItem::Add(const std::vector<Engine::Ref<Detail>>& relatedDetails) {
    std::vector<DetailListItem*> items;
    items.reserve(relatedDetails.size());
    for (const auto& detail : relatedDetails) {
        // A row that could not be made is left out, so the result can be shorter than the input
        // and its positions need not match.
        if (DetailListItem* item = Add(detail.Get())) items.push_back(item);
    }
    return items;
}

void DetailListItem::Init(Detail* relatedDetail) {
    _relatedDetail = relatedDetail;
    if (!relatedDetail) return;
    _price = relatedDetail->Price();
    // The worn detail cannot be bought: it shows no price.
    if (text)
        text->text = relatedDetail->Init() ? "Current"
                     : _price == 0         ? "Free"
                                           : std::to_string(_price) + _postFix;
    if (image) image->sprite = relatedDetail->RelatedSprite();
}

Detail* DetailListItem::RelatedDetail() const {
    return _relatedDetail.Get();
}

Model::DetailGroup DetailListItem::Group() const {
    Detail* detail = _relatedDetail.Get();
    return detail ? detail->Group() : Model::DetailGroup::None;
}

void DetailListItem::OnEnable() {
    // A list is shown by a tap, in the middle of a frame, and the frame is drawn before the next
    // start pass: the row sets itself up as it is shown, so that frame shows it finished.
    Prepare();
}

void DetailListItem::OnStart() {
    Prepare();
}

void DetailListItem::Prepare() {
    Detail* detail = _relatedDetail.Get();
    if (_prepared || !detail) return;
    _prepared = true;
    if (detail && detail->Init()) {
        // The chair wears this detail from the start: it is shown but cannot be picked.
        SetEnabled(false);
        if (image) image->color = Engine::Color(0.0f, 0.0f, 0.0f, 0.5f);
    }
    if (detail && image) {
        Engine::Ref<Engine::Sprite> icon = detail->RelatedSprite();
        if (icon && icon->Name() == "StopIcon") image->color = Engine::Color(0.0f, 0.0f, 0.0f, 1.0f);
    }
    if (image) {
        Engine::SceneObject& owner = image->GetSceneObject();
        _outline = owner.GetComponent<Engine::Outline>();
        if (!_outline) _outline = owner.AddComponent<Engine::Outline>();
        _outline->effectColor = Engine::Color::White();
        _outline->effectDistance = Engine::Vector2(6.0f, -6.0f);
        _outline->SetEnabled(false);
    }
}

Engine::Image* DetailListItem::Highlight() const {
    Engine::SceneObject* first = GetSceneObject().Child(0);
    return first ? first->GetComponent<Engine::Image>() : nullptr;
}

void DetailListItem::Select() {
    if (Engine::Image* highlight = Highlight()) highlight->color = SelectedColor();
    if (_outline) _outline->SetEnabled(true);
}

void DetailListItem::Deselect() {
    if (Engine::Image* highlight = Highlight()) highlight->color = Engine::Color::White();
    // A row that has not started yet has no outline to switch off: it is prepared switched off.
    if (_outline) _outline->SetEnabled(false);
}

void DetailListItem::OnPointerClick(Engine::PointerEventData&) {
    // Rows switched off in OnStart stop here, so they raise nothing and cannot become the shop's
    // pick.
    if (!IsActiveAndEnabled()) return;
    Clicked.Raise(this);
    Select();
}

} // namespace Velmora::Presenter::GUI
