#pragma once
// Keeps its object turned as the main camera is: its forward axis the reverse of the camera's view
// and its up axis the camera's up, whatever its position. The camera is the one that was main when
// the billboard was created.
#include "engine/camera/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace Velmora::Component {

class Billboard : public Engine::Component {
public:
    Engine::Ref<Engine::Camera> _camera;
    Engine::Ref<Engine::Transform> _transform;

protected:
    void OnCreate() override;
    void OnUpdate() override;
};

} // namespace Velmora::Component
