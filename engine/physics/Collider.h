#pragma once
// Base of the shapes that physics queries can hit. A collider takes part in queries while it is
// enabled on an active object of the running scene; it honours its object's full world transform.
#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/mesh/MeshBounds.h"
#include "engine/physics/Ray.h"
#include "engine/physics/RaycastHit.h"

#include <optional>

namespace Engine {

template <class T>
class TypeBuilder;
class Rigidbody;

class Collider : public Component {
public:
    /// Content authors "isTrigger". Queries hit triggers unless they are told to ignore them.
    bool isTrigger = false;

    static void Describe(TypeBuilder<Collider>& type);
    ~Collider() override;

    /// World-space axis-aligned box around the shape; empty when it has no shape.
    virtual MeshBounds Bounds() const = 0;

    /// What Bounds() reads besides the world pose. The collider tree compares it on each query,
    /// since the shape's fields can be set directly at any time.
    struct ShapeKey {
        Vector3 a{0.0f};
        Vector3 b{0.0f};
        const void* source = nullptr;
        uint64_t revision = 0;
        bool operator==(const ShapeKey& other) const {
            return a == other.a && b == other.b && source == other.source && revision == other.revision;
        }
    };
    virtual ShapeKey Shape() const = 0;

    /// The nearest hit of the ray on this collider within maxDistance (world units), whatever its
    /// enabled state or layer. A ray that starts inside a box or sphere does not hit it, and mesh
    /// faces are hit from the front only, so a query from inside a volume sees past it. False, with
    /// a warning, for a zero or non-finite direction.
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const;

    /// The point of the shape nearest to point: the point itself inside a box or sphere, the nearest
    /// surface point of a mesh. Empty when there is no shape.
    virtual std::optional<Vector3> ClosestPoint(const Vector3& point) const = 0;
    /// True when the shape and the sphere share a point.
    bool OverlapsSphere(const Vector3& center, float radius) const;

    /// The rigidbody on this object or its nearest ancestor that has one.
    Rigidbody* AttachedRigidbody() const;

protected:
    /// Called with a unit direction and a non-negative maxDistance; fills everything but the collider.
    virtual bool CastRay(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;

    // Subclasses that override these must call them: they put the collider in the registry.
    void OnEnable() override;
    void OnDisable() override;

private:
    bool _registered = false;
    bool _watching = false; // holds a watch on its transform's pose (see ColliderTree)
};

} // namespace Engine
