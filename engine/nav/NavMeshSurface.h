#pragma once
// A navigation surface: builds a navigation mesh from the colliders on its object and below it
// (boxes, spheres as their bounding boxes, meshes), on the layers it collects. UpdateNavMesh
// rebuilds in the background; the result is swapped in on the main thread in a later frame, and
// until then queries answer from the previous mesh.
#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/nav/NavBuildSettings.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMeshUpdater.h"

#include <cstdint>
#include <vector>

namespace Engine {

class NavMeshSurface : public Component {
public:
    /// Bit n set: colliders on layer n are collected (all layers by default).
    int64_t collectLayers = 0xFFFFFFFF;
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;
    float cellSize = 0.2f;
    float cellHeight = 0.1f;

    static void Describe(TypeBuilder<NavMeshSurface>& type);

    /// Builds at once from the current scene; false (after logging why) when nothing walkable results.
    bool BuildNavMesh();
    /// Starts a background rebuild from the current scene; never waits.
    void UpdateNavMesh();
    /// Makes this surface's mesh answer Navigation queries (surfaces are added once built).
    void AddData();
    void RemoveData();

    bool HasData() const { return _updater.Current() != nullptr; }
    bool IsUpdating() const { return _updater.IsUpdating(); }
    int SwapCount() const { return _updater.SwapCount(); }
    std::vector<Vector3> FindPath(const Vector3& from, const Vector3& to) const;
    /// What the next build would be made of (for tests and tools).
    NavGeometry CollectGeometry() const;

protected:
    void OnUpdate() override;
    void OnDestroy() override;

private:
    NavBuildSettings Settings() const;
    NavMeshUpdater _updater;
};

} // namespace Engine
