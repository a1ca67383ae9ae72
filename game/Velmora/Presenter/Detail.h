#pragma once
// One selectable piece of a chair (a backrest, a seat, a set of legs) below one of the chair's
// group containers: what the shop shows and charges, the parts it paints pass by pass, and the
// short slide into place it plays each time it is shown once the chair allows it.
#include "Velmora/Model/DetailGroup.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/Sprite.h"

#include <optional>
#include <vector>

namespace Velmora::Presenter {

class DetailPart;

class Detail : public Engine::Component {
public:
    /// The world axis along which the detail slides in when shown.
    enum class AppearanceMovementType { None = 0, UpDown = 1, Side = 2, BackFront = 3 };

    // Authored.
    Engine::Ref<Engine::Sprite> relatedSprite;
    Model::DetailGroup group = Model::DetailGroup::None;
    int price = 0;
    AppearanceMovementType appearanceMovementType = AppearanceMovementType::None;
    /// Assign -1 or 1: the side (along world X) a Side movement starts from.
    float sideMovementSign = 1.0f;

    static void Describe(Engine::TypeBuilder<Detail>& type);

    const Engine::Ref<Engine::Sprite>& RelatedSprite() const { return relatedSprite; }
    Model::DetailGroup Group() const { return group; }
    int Price() const { return price; }

    /// Set by the chair on its creation when the detail was shown then.
    bool Init() const { return _init; }
    void SetInit(bool value) { _init = value; }
    /// Set by the shop when the player buys the detail.
    bool Purchased() const { return _purchased; }
    void SetPurchased(bool value) { _purchased = value; }
    /// When true, becoming enabled plays the appearance movement. A group passes it on to its
    /// sub-details.
    virtual bool CanPerformMovement() const { return _canPerformMovement; }
    virtual void SetCanPerformMovement(bool value) { _canPerformMovement = value; }

    /// Completes the parts prepared by the previous call, then prepares and returns those of its
    /// parts that carry index. Empty for a detail that was never shown.
    const std::vector<Engine::Ref<DetailPart>>& PrepareGroupForPainting(int index);
    /// Completes every part found on creation, prepared or not; nothing for a detail never shown.
    void CompleteParts();

    /// The parts found on creation; null before it.
    const std::vector<Engine::Ref<DetailPart>>* Parts() const { return _parts ? &*_parts : nullptr; }
    /// The latest appearance movement (inactive once it has ended).
    const Engine::TweenHandle& MovementTween() const { return _movementTween; }

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    void PreparePart(DetailPart& part);
    void OnPartCompleted(DetailPart* part);
    void PerformMovement();

    bool _init = false;
    bool _purchased = false;
    bool _canPerformMovement = false;
    std::optional<std::vector<Engine::Ref<DetailPart>>> _parts;
    std::optional<std::vector<Engine::Ref<DetailPart>>> _preparedParts;
    Engine::TweenHandle _movementTween;
};

} // namespace Velmora::Presenter
