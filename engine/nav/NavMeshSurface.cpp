/*
 * Turns the colliders on and below an object into one triangle set, has a NavMeshUpdater build a
 * navigation mesh from it and answers path queries from the result. Both ways to build gather
 * geometry on the calling thread first and give up if there is none. BuildNavMesh then builds at
 * once and registers the surface with Navigation, while UpdateNavMesh only queues work and leaves
 * registration as it was. A queued result becomes current when OnUpdate polls the updater.
 */
#include "engine/nav/NavMeshSurface.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/mesh/Mesh.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/services/Log.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Engine {

namespace {
TypeRegistration<NavMeshSurface, Component> registration;
}

void NavMeshSurface::Describe(TypeBuilder<NavMeshSurface>& type) {
    type.Field("collectLayers", &NavMeshSurface::collectLayers)
        .Field("agentRadius", &NavMeshSurface::agentRadius)
        .Field("agentHeight", &NavMeshSurface::agentHeight)
        .Field("agentMaxClimb", &NavMeshSurface::agentMaxClimb)
        .Field("agentMaxSlope", &NavMeshSurface::agentMaxSlope)
        .Field("cellSize", &NavMeshSurface::cellSize)
        .Field("cellHeight", &NavMeshSurface::cellHeight)
        .Method("UpdateNavMesh", &NavMeshSurface::UpdateNavMesh);
}

// Copies the fields as they are now, so changing one during a rebuild affects only the next build.
NavBuildSettings NavMeshSurface::Settings() const {
    NavBuildSettings settings;
    settings.agentRadius = agentRadius;
    settings.agentHeight = agentHeight;
    settings.agentMaxClimb = agentMaxClimb;
    settings.agentMaxSlope = agentMaxSlope;
    settings.cellSize = cellSize;
    settings.cellHeight = cellHeight;
    return settings;
}

NavGeometry NavMeshSurface::CollectGeometry() const {
    NavGeometry geometry;
    const_cast<SceneObject&>(GetSceneObject())
        .Walk(
            [&](SceneObject& object) {
                // The range check comes first because the shift is only meaningful for layers 0 to
                // 31. With collectLayers 5 (binary 101), layers 0 and 2 pass and layer 1 is
                // skipped.
                if (object.Layer() < 0 || object.Layer() > 31 || !((collectLayers >> object.Layer()) & 1))
                    return;
                for (auto* collider : object.GetComponents<Collider>()) {
                    if (!collider->IsEnabled()) continue;
                    const Transform& transform = object.GetTransform();
                    if (auto* box = dynamic_cast<BoxCollider*>(collider)) {
                        NavGeometry shape;
                        // Half sizes must not be negative: a size of (2, -4, 6) gives (1, 2, 3).
                        shape.AddBox(box->center, glm::abs(box->size) * 0.5f);
                        geometry.Append(shape, transform.LocalToWorldMatrix());
                    } else if (auto* sphere = dynamic_cast<SphereCollider*>(collider)) {
                        NavGeometry shape;
                        float r = std::fabs(sphere->radius);
                        shape.AddBox(sphere->center, Vector3(r));
                        geometry.Append(shape, transform.LocalToWorldMatrix());
                    } else if (auto* meshCollider = dynamic_cast<MeshCollider*>(collider)) {
                        const auto& mesh = meshCollider->GetMesh();
                        if (!mesh) continue;
                        // Each collider gets its own shape in local space, so mesh indices still
                        // count from its first vertex and the matrix applies to this collider
                        // alone.
                        NavGeometry shape;
                        for (const Vector3& vertex : mesh->Positions())
                            shape.AddVertex(vertex);
                        const auto& indices = mesh->Indices();
                        // Comparing i + 2 drops an incomplete last triangle (7 indices give two)
                        // and, unlike size() - 2, cannot wrap around on an empty list.
                        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
                            shape.AddTriangle(static_cast<int>(indices[i]), static_cast<int>(indices[i + 1]),
                                              static_cast<int>(indices[i + 2]));
                        }
                        geometry.Append(shape, transform.LocalToWorldMatrix());
                    }
                }
            },
            true);
    return geometry;
}

bool NavMeshSurface::BuildNavMesh() {
    NavGeometry geometry = CollectGeometry();
    if (geometry.IsEmpty()) {
        Log::Error("NavMeshSurface on '" + Name() +
                   "': no enabled collider on the collected layers; nothing to walk on.");
        return false;
    }
    // On failure the updater logs the reason and keeps the earlier mesh, and the registration
    // stays untouched.
    bool built = _updater.BuildNow(geometry, Settings());
    if (built) AddData();
    return built;
}

void NavMeshSurface::UpdateNavMesh() {
    NavGeometry geometry = CollectGeometry();
    if (geometry.IsEmpty()) {
        Log::Warning("NavMeshSurface on '" + Name() +
                     "': no enabled collider on the collected layers; the mesh stays.");
        return;
    }
    // The worker gets its own geometry and settings, so the scene may change while it builds.
    _updater.UpdateAsync(std::move(geometry), Settings());
}

void NavMeshSurface::AddData() {
    Navigation::Add(*this);
}
void NavMeshSurface::RemoveData() {
    Navigation::Remove(*this);
}

void NavMeshSurface::OnUpdate() {
    _updater.Poll();
}

// Navigation was handed a reference to this surface, so it is withdrawn before the object goes
// away.
void NavMeshSurface::OnDestroy() {
    RemoveData();
}

// Asks this surface's own mesh, registered or not; before the first successful build the path is
// empty.
std::vector<Vector3> NavMeshSurface::FindPath(const Vector3& from, const Vector3& to) const {
    const auto& data = _updater.Current();
    return data ? data->FindPath(from, to) : std::vector<Vector3>{};
}

} // namespace Engine
