#pragma once
// The chair the player builds: the component on the root of a chair hierarchy. Below it, one child
// per detail group (a container) whose children are the alternative details of that group, the
// ones worn at first active. It shows one detail per group while the player shops and runs the
// painting in passes: pass n makes paintable, across all details, the parts of painting-group
// index n and completes those of pass n - 1; the unit reports the pass's mean painted ratio.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <vector>

namespace Engine {
class PaintChangeCounter;
class Transform;
} // namespace Engine

namespace Velmora::Component {
class SeatPoint;
}

namespace Velmora::Presenter {

class Detail;
class DetailPart;

class BuildingUnit : public Engine::Component {
public:
    /// Raised with the current pass's mean painted ratio, from 0 to 1.
    Engine::Event<float> DetailPartPaintedRatioUpdated;

    /// Every detail, hidden ones included, in container order and child order; built on creation.
    const std::vector<Engine::Ref<Detail>>& AllDetails() const { return _allDetails; }
    /// The seat found on creation (null when the chair has none).
    Velmora::Component::SeatPoint* SeatPoint() const;

    /// Shows detail and hides its siblings in its group container.
    void SetGroupDetail(Detail* detail);
    /// Remembers the details shown now, when painting begins.
    void GroupActiveDetails();
    /// Prepares the next pass (the first call prepares pass 0).
    void PrepareNextDetailForWork();
    /// Prepares the next pass; after the last authored index the pass is empty.
    void PrepareNextPartForWork();
    /// Completes every part of every detail that was ever shown.
    void CompleteDetails();
    /// Stands the chair at point (position and rotation) and makes point its parent.
    void FixToPoint(Engine::Transform& point);
    /// A copy of the whole chair in the running scene; it runs its own creation step.
    BuildingUnit* Clone() const;

    /// The details that were shown when GroupActiveDetails ran; the last one is the top.
    const std::vector<Engine::Ref<Detail>>& ActiveDetails() const { return _activeDetails; }
    /// The parts of the current pass and their counters, in the same order.
    const std::vector<Engine::Ref<DetailPart>>& PreparedParts() const { return _preparedParts; }
    const std::vector<Engine::Ref<Engine::PaintChangeCounter>>& ChangeCounters() const {
        return _changeCounters;
    }
    /// The painting-group index that the next pass prepares.
    int NextPaintingGroupIndex() const { return _previousPaintingGroupIndex; }

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void PrepareGroupForPainting(int index);
    void OnPartPaintedRatioUpdated();
    /// The Detail of a grandchild, or null after a warning naming it.
    Detail* DetailOf(const Engine::SceneObject& object, bool warn) const;

    std::vector<Engine::Ref<Detail>> _allDetails;
    std::vector<Engine::Ref<Detail>> _activeDetails;
    int _previousPaintingGroupIndex = 0;
    std::vector<Engine::Ref<DetailPart>> _preparedParts;
    std::vector<Engine::Ref<Engine::PaintChangeCounter>> _changeCounters;
    Engine::Ref<Velmora::Component::SeatPoint> _seatPoint;
};

} // namespace Velmora::Presenter
