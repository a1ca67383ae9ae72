#include "Velmora/Presenter/CustomerFace.h"

#include "engine/math/Rotation.h"

#include <cmath>

namespace Velmora::Presenter {

namespace {
struct Look {
    float browRaise, browTilt; // metres up; degrees, positive lifts the inner ends
    float mouthCurve;          // degrees the corners turn up (down when negative)
    float mouthDrop;           // metres the middle stroke sits lower
    float eyeOpen;             // height of the eyes against their rest
    bool open;                 // the open mouth shows
};

Look LookOf(CustomerFace::Expression expression) {
    switch (expression) {
    case CustomerFace::Expression::Happy: return {0.014f, 6.0f, 32.0f, 0.0f, 0.7f, true};
    case CustomerFace::Expression::Cross: return {-0.01f, -28.0f, -30.0f, 0.004f, 0.8f, false};
    case CustomerFace::Expression::Hopeful: break;
    }
    return {0.012f, 14.0f, 14.0f, 0.0f, 1.1f, false};
}
} // namespace

CustomerFace::Part CustomerFace::Find(Engine::Transform& head, const char* name) {
    Part part;
    if (Engine::SceneObject* object = head.GetSceneObject().FindChild(name)) {
        part.transform = &object->GetTransform();
        part.position = object->GetTransform().LocalPosition();
        part.scale = object->GetTransform().LocalScale();
    }
    return part;
}

void CustomerFace::Collect(Engine::Transform& head) {
    _brows[0] = Find(head, "BrowLeft");
    _brows[1] = Find(head, "BrowRight");
    _eyes[0] = Find(head, "EyeLeft");
    _eyes[1] = Find(head, "EyeRight");
    _mouthSides[0] = Find(head, "MouthLeft");
    _mouthSides[1] = Find(head, "MouthRight");
    _mouthMiddle = Find(head, "MouthMiddle");
    Engine::SceneObject* open = head.GetSceneObject().FindChild("MouthOpen");
    _mouthOpen = open;
    _shown = false;
}

void CustomerFace::Show(Expression expression) {
    if (_shown && expression == _current) return;
    _current = expression;
    _shown = true;
    const Look look = LookOf(expression);
    for (int i = 0; i < 2; ++i) {
        // Left (-x) and right (+x): the outer end lies away from the middle of the face.
        const float outward = i == 0 ? -1.0f : 1.0f;
        if (Engine::Transform* brow = _brows[i].transform.Get()) {
            const float tilt = glm::radians(look.browTilt);
            // Inner ends up means the stroke falls as it goes outward.
            const Engine::Vector3 along(outward * std::cos(tilt), -std::sin(tilt), 0.0f);
            brow->SetLocalPosition(_brows[i].position + Engine::Vector3(0.0f, look.browRaise, 0.0f));
            brow->SetLocalRotation(Engine::Rotation::FromToRotation(Engine::Vector3(outward, 0.0f, 0.0f), along));
        }
        if (Engine::Transform* eye = _eyes[i].transform.Get())
            eye->SetLocalScale(_eyes[i].scale * Engine::Vector3(1.0f, look.eyeOpen, 1.0f));
        if (Engine::Transform* side = _mouthSides[i].transform.Get()) {
            const Part& rest = _mouthSides[i];
            const float curve = glm::radians(look.mouthCurve);
            const Engine::Vector3 along(outward * std::cos(curve), std::sin(curve), 0.0f);
            // Each corner stroke turns about its inner end, where it meets the middle one.
            const float half = std::abs(rest.position.x - _mouthMiddle.position.x) * 0.5f;
            const Engine::Vector3 inner = rest.position - Engine::Vector3(outward * half, 0.0f, 0.0f);
            side->SetLocalPosition(inner + along * half + Engine::Vector3(0.0f, -look.mouthDrop, 0.0f));
            side->SetLocalRotation(Engine::Rotation::FromToRotation(Engine::Vector3(outward, 0.0f, 0.0f), along));
        }
    }
    if (Engine::Transform* middle = _mouthMiddle.transform.Get())
        middle->SetLocalPosition(_mouthMiddle.position + Engine::Vector3(0.0f, -look.mouthDrop, 0.0f));
    if (Engine::SceneObject* open = _mouthOpen.Get()) open->SetActive(look.open);
}

} // namespace Velmora::Presenter
