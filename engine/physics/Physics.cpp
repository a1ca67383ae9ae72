#include "engine/physics/Physics.h"

#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderRegistry.h"
#include "engine/physics/ColliderTree.h"
#include "engine/physics/ShapeMath.h"
#include "engine/services/Log.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Validates and normalises a query ray; false (after a warning) when it cannot be used.
bool PrepareRay(const char* query, const Ray& ray, Ray& unit) {
    float length = glm::length(ray.direction);
    if (!(length > 0.0f) || !std::isfinite(length) || !ShapeMath::IsFinite(ray.origin)) {
        Log::Warning(std::string("Physics.") + query +
                     ": the ray has a zero or non-finite direction or origin; it hits nothing.");
        return false;
    }
    unit = {ray.origin, ray.direction / length};
    return true;
}

bool Queryable(const Collider& collider, LayerMask mask, TriggerQuery triggers, const Scene* scene) {
    if (triggers == TriggerQuery::Ignore && collider.isTrigger) return false;
    const SceneObject& object = collider.GetSceneObject();
    return object.GetScene() == scene && mask.Contains(object.Layer());
}

const Scene* RunningScene() {
    Runtime* runtime = Runtime::Current();
    return runtime ? &runtime->ActiveScene() : nullptr;
}

bool broadPhase = true;

ColliderTree& Tree() {
    static ColliderTree tree;
    return tree;
}

// A collider a query tests, with its world bounds (what Bounds() gives now).
struct Candidate {
    Collider* collider;
    MeshBounds bounds;
};

// Copied from the registry, so shape code that enables or disables colliders cannot upset a query.
std::vector<Candidate> Candidates(LayerMask mask, TriggerQuery triggers) {
    std::vector<Candidate> candidates;
    const Scene* scene = RunningScene();
    if (!scene) return candidates;
    for (Collider* collider : ColliderRegistry::Live()) {
        if (Queryable(*collider, mask, triggers, scene)) candidates.push_back({collider, collider->Bounds()});
    }
    return candidates;
}

// The candidates whose bounds the tree found, in registry order; the same list the walk would
// keep after its bounds test, so the shape tests that follow run on the same colliders in the
// same order. Their bounds come from the tree, which has just taken them, so a query reads no
// transform of a collider it does not go on to test.
template <class CollectFn>
std::vector<Candidate> TreeCandidates(LayerMask mask, TriggerQuery triggers, CollectFn&& collect) {
    std::vector<Candidate> candidates;
    const Scene* scene = RunningScene();
    if (!scene) return candidates;
    ColliderTree& tree = Tree();
    tree.Sync();
    std::vector<uint32_t> indices;
    collect(tree, indices);
    const std::vector<Collider*>& live = ColliderRegistry::Live();
    for (uint32_t index : indices) {
        if (Queryable(*live[index], mask, triggers, scene))
            candidates.push_back({live[index], tree.BoundsOf(index)});
    }
    return candidates;
}

std::vector<Candidate> RayCandidates(const Ray& unit, float maxDistance, LayerMask mask,
                                     TriggerQuery triggers) {
    if (!broadPhase) return Candidates(mask, triggers);
    return TreeCandidates(mask, triggers, [&](const ColliderTree& tree, std::vector<uint32_t>& indices) {
        tree.CollectRay(unit.origin, unit.direction, maxDistance, indices);
    });
}

std::vector<Candidate> SphereCandidates(const Vector3& center, float radius, LayerMask mask,
                                        TriggerQuery triggers) {
    if (!broadPhase) return Candidates(mask, triggers);
    return TreeCandidates(mask, triggers, [&](const ColliderTree& tree, std::vector<uint32_t>& indices) {
        tree.CollectSphere(center, radius, indices);
    });
}

} // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                      RaycastHit& hit, TriggerQuery triggers) {
    return Raycast(Ray{origin, direction}, maxDistance, mask, hit, triggers);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit& hit,
                      TriggerQuery triggers) {
    Ray unit;
    if (!PrepareRay("Raycast", ray, unit) || !(maxDistance >= 0.0f)) return false;
    bool found = false;
    float nearest = maxDistance;
    RaycastHit candidateHit;
    for (const Candidate& candidate : RayCandidates(unit, maxDistance, mask, triggers)) {
        if (!ShapeMath::RayTouchesBounds(unit.origin, unit.direction, nearest, candidate.bounds)) continue;
        if (!candidate.collider->Raycast(unit, nearest, candidateHit)) continue;
        // Strictly nearer, so an equal hit further down the list does not take over.
        if (found && !(candidateHit.distance < nearest)) continue;
        hit = candidateHit;
        nearest = candidateHit.distance;
        found = true;
    }
    return found;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                                            TriggerQuery triggers) {
    std::vector<RaycastHit> hits;
    Ray unit;
    if (!PrepareRay("RaycastAll", ray, unit) || !(maxDistance >= 0.0f)) return hits;
    RaycastHit hit;
    for (const Candidate& candidate : RayCandidates(unit, maxDistance, mask, triggers)) {
        if (!ShapeMath::RayTouchesBounds(unit.origin, unit.direction, maxDistance, candidate.bounds))
            continue;
        if (candidate.collider->Raycast(unit, maxDistance, hit)) hits.push_back(hit);
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                              TriggerQuery triggers) {
    std::vector<Collider*> touching;
    if (!ShapeMath::IsFinite(center) || !(radius >= 0.0f) || !std::isfinite(radius)) {
        Log::Warning("Physics.OverlapSphere: the center or radius is not usable; it touches nothing.");
        return touching;
    }
    for (const Candidate& candidate : SphereCandidates(center, radius, mask, triggers)) {
        if (!ShapeMath::SphereTouchesBounds(center, radius, candidate.bounds)) continue;
        if (candidate.collider->OverlapsSphere(center, radius)) touching.push_back(candidate.collider);
    }
    return touching;
}

bool Physics::PickFromScreen(Vector2 screenPoint, RaycastHit& hit, LayerMask mask) {
    Camera* camera = Camera::Main();
    if (!camera) {
        Log::Warning("Physics.PickFromScreen: there is no enabled camera to pick through.");
        return false;
    }
    if (!std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y)) {
        Log::Warning("Physics.PickFromScreen: the screen point is not finite.");
        return false;
    }
    Ray ray = camera->ScreenPointToRay(screenPoint);
    // The ray starts on the near plane; stop it where its depth reaches the far plane.
    float alongView = glm::dot(ray.direction, camera->GetTransform().Forward());
    float depthRange = camera->FarClipPlane() - camera->NearClipPlane();
    float maxDistance = alongView > 0.0f ? std::max(0.0f, depthRange) / alongView : 0.0f;
    return Raycast(ray, maxDistance, mask, hit);
}

void Physics::UseBroadPhase(bool use) {
    broadPhase = use;
}

bool Physics::UsesBroadPhase() {
    return broadPhase;
}

SceneObject* Physics::PickFromScreen(Vector2 screenPoint, LayerMask mask) {
    RaycastHit hit;
    return PickFromScreen(screenPoint, hit, mask) ? hit.GetSceneObject() : nullptr;
}

} // namespace Engine
