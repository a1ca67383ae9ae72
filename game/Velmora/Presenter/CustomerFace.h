#pragma once
// A customer's face: brows, eyes and a mouth of three short strokes (and an open mouth behind
// them) under the head joint, set to one of a few expressions that read at phone size.
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"

namespace Velmora::Presenter {

class CustomerFace {
public:
    enum class Expression { Hopeful, Happy, Cross };

    /// Finds "BrowLeft", "BrowRight", "EyeLeft", "EyeRight", "MouthLeft", "MouthMiddle",
    /// "MouthRight" and "MouthOpen" among head's children; missing ones are not moved.
    void Collect(Engine::Transform& head);
    void Show(Expression expression);
    Expression Current() const { return _current; }

private:
    struct Part {
        Engine::Ref<Engine::Transform> transform;
        Engine::Vector3 position{0.0f};
        Engine::Vector3 scale{1.0f};
    };
    static Part Find(Engine::Transform& head, const char* name);

    Part _brows[2], _eyes[2], _mouthSides[2], _mouthMiddle;
    Engine::Ref<Engine::SceneObject> _mouthOpen;
    Expression _current = Expression::Hopeful;
    bool _shown = false;
};

} // namespace Velmora::Presenter
