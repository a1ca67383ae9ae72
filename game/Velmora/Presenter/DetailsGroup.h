#pragma once
// A detail made of several sub-details (its direct children): selected, priced and painted as one
// detail, while each sub-detail plays its own appearance movement when the group is shown.
#include "Velmora/Presenter/Detail.h"

#include <optional>
#include <vector>

namespace Velmora::Presenter {

class DetailsGroup : public Detail {
public:
    bool CanPerformMovement() const override;
    /// Stores the group's own flag, then passes it to every sub-detail, skipping empty slots.
    void SetCanPerformMovement(bool value) override;

    /// One slot per direct child, as the group had them at the first read; a slot is empty when
    /// its child carries no Detail. Built once and never rebuilt.
    const std::vector<Engine::Ref<Detail>>& Details();

protected:
    void OnCreate() override;

private:
    std::optional<std::vector<Engine::Ref<Detail>>> _details;
};

} // namespace Velmora::Presenter
