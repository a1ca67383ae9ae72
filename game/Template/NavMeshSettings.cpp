/*
 * Looks up the surface on its own object once, builds its mesh at start, and then lets a frame
 * timer trigger refreshes while they are switched on.
 */
#include "Template/NavMeshSettings.h"

#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"
#include "engine/time/Time.h"

namespace {
Engine::TypeRegistration<NavMeshSettings, Engine::Component> registration;
}

void NavMeshSettings::Describe(Engine::TypeBuilder<NavMeshSettings>& type) {
    type.Field("_isUpdate", &NavMeshSettings::_isUpdate)
        .Field("_timeUpdate", &NavMeshSettings::_timeUpdate)
        .Method("UpdateNavMesh", &NavMeshSettings::UpdateNavMesh);
}

void NavMeshSettings::OnStart() {
    _surface = GetComponent<Engine::NavMeshSurface>();
    if (!_surface) {
        Engine::Log::Warning("NavMeshSettings: There is no NavMeshSurface on '" + Name() +
                             "'; no navigation mesh is built.");
        return;
    }
    _surface->BuildNavMesh();
}

void NavMeshSettings::OnUpdate() {
    if (!_isUpdate) return;
    // Time is summed only while _isUpdate is set, so switching it off pauses the timer at its
    // value. With a period of 0.5, a sum of 0.52 refreshes and restarts from 0.
    _timerUpdate += Engine::Time::DeltaTime();
    if (_timerUpdate >= _timeUpdate) {
        _timerUpdate = 0.0f;
        UpdateNavMesh();
    }
}

void NavMeshSettings::UpdateNavMesh() {
    Engine::NavMeshSurface* surface = _surface.Get();
    if (!surface) return; // reported once, before the first frame
    surface->UpdateNavMesh();
    surface->AddData();
}
