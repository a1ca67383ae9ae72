#pragma once
// Builds the navigation mesh of the surface on its object before the first frame and, while
// _isUpdate is set, refreshes it every _timeUpdate seconds of frame time (in the background),
// dropping the remainder at each refresh.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/nav/NavMeshSurface.h"

class NavMeshSettings : public Engine::Component {
public:
    bool _isUpdate = false;
    /// Seconds between refreshes.
    float _timeUpdate = 0.0f;
    /// Seconds since the last refresh.
    float _timerUpdate = 0.0f;
    Engine::Ref<Engine::NavMeshSurface> _surface;

    static void Describe(Engine::TypeBuilder<NavMeshSettings>& type);

    /// Starts a background update of the surface's mesh and adds its data to the navigation system.
    void UpdateNavMesh();

protected:
    void OnStart() override;
    void OnUpdate() override;
};
