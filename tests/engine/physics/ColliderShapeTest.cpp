/*
 * Checks the geometry of single colliders by calling their own Raycast, Bounds, ClosestPoint and
 * OverlapsSphere, so layers, triggers and the scene-wide queries play no part. Each test poses an
 * object through its transform, adds a collider and compares the answers with values worked out by
 * hand in world units. Tables of rays go through ExpectRays, which checks the collider, distance,
 * point and normal of every expected hit. The poses include turned, skewed, mirrored and flattened
 * ones, where a shape computed in local space could go wrong on its way to the world.
 */
#include "engine/math/Rotation.h"
#include "engine/mesh/Mesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "support/RuntimeFixture.h"
#include "support/VectorExpect.h"

#include <cmath>

using namespace Engine;
using namespace EngineTests;

namespace {

using EngineTests::ExpectNear;

// Distance and normal matter only when a hit is expected, so rows for misses leave them out. The
// distance is in world units, whatever the length of the direction.
struct RayCase {
    const char* name;
    Vector3 origin;
    Vector3 direction;
    bool hits;
    float distance = 0.0f;
    Vector3 normal{0.0f};
};

void ExpectRays(const Collider& collider, const std::vector<RayCase>& cases) {
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        bool hits = collider.Raycast(Ray{c.origin, c.direction}, Physics::Infinity, hit);
        // A failed ASSERT leaves only this helper: the remaining rows are skipped, but the calling
        // test goes on.
        ASSERT_EQ(hits, c.hits);
        if (!hits) continue;
        EXPECT_EQ(hit.collider, &collider);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        // The direction is normalised here because the distance does not scale with it: direction
        // (0, 0, 5) at distance 9 from the origin means the point z = 9, not 45.
        ExpectNear(hit.point, c.origin + glm::normalize(c.direction) * c.distance);
        ExpectNear(hit.normal, c.normal);
    }
}

// A 2 x 2 quad in the XY plane at z = planeZ, facing -Z, with UVs over [0, 1].
std::shared_ptr<const Mesh> Quad(float planeZ = 0.0f) {
    std::vector<Vector3> positions{{-1, -1, planeZ}, {-1, 1, planeZ}, {1, 1, planeZ}, {1, -1, planeZ}};
    std::vector<Vector2> uvs{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // The index order fixes the facing. For the first triangle the edges (0, 2, 0) and (2, 2, 0)
    // have the cross product (0, 0, -4), which points along -Z; reversing the order would turn the
    // front to +Z.
    return std::make_shared<const Mesh>(positions, std::vector<uint32_t>{0, 1, 2, 0, 2, 3},
                                        std::vector<Vector3>{}, uvs);
}

} // namespace

using PhysicsShapes = RuntimeTest;

// Two rays tell the turned box from an unturned one. At x = 1.5 the ray hits only because the half
// width is now 2 rather than 1, and at z = 11.5 it misses only because the half depth is now 1
// rather than 2. A ray that starts inside counts as a miss.
TEST_F(PhysicsShapes, RotatedScaledBoxIsHitWhereItsWorldShapeIs) {
    SceneObject* object = SceneObject::Create("Box");
    object->GetTransform().SetPosition({0, 0, 10});
    object->GetTransform().SetEulerAngles({0, 90, 0}); // local X runs along world -Z, local Z along world +X
    object->GetTransform().SetLocalScale({2, 1, 4});
    auto* box = object->AddComponent<BoxCollider>();
    // World extents: x +-2 (local z 0.5 * 4), y +-0.5, z +-1 (local x 0.5 * 2).
    ExpectRays(*box, {
                         {"front face", {0, 0, 0}, {0, 0, 1}, true, 9.0f, {0, 0, -1}},
                         {"side face", {-10, 0, 10}, {1, 0, 0}, true, 8.0f, {-1, 0, 0}},
                         {"top face", {0, 10, 10.9f}, {0, -1, 0}, true, 9.5f, {0, 1, 0}},
                         {"wide only once turned", {1.5f, 0, 0}, {0, 0, 1}, true, 9.0f, {0, 0, -1}},
                         {"unnormalised direction", {0, 0, 0}, {0, 0, 5}, true, 9.0f, {0, 0, -1}},
                         {"beside", {2.1f, 0, 0}, {0, 0, 1}, false},
                         {"above", {0, 0.6f, 0}, {0, 0, 1}, false},
                         {"deep only unturned", {-10, 0, 11.5f}, {1, 0, 0}, false},
                         {"pointing away", {0, 0, 0}, {0, 0, -1}, false},
                         {"starting inside", {0, 0, 10}, {0, 0, 1}, false},
                     });

    // A quarter turn keeps the box parallel to the world axes, so its bounds match the shape
    // exactly: z runs over 10 +- 1.
    MeshBounds bounds = box->Bounds();
    ExpectNear(bounds.min, {-2, -0.5f, 9});
    ExpectNear(bounds.max, {2, 0.5f, 11});
}

TEST_F(PhysicsShapes, BoxUnderASkewingParentIsHitOnItsTrueSurface) {
    // A turned child of a non-uniformly scaled parent is a parallelepiped, not a box.
    SceneObject* parent = SceneObject::Create("Parent");
    // Stretching Y after the child's 45 degree turn bends its right angles: the local X and Y axes
    // become about (0.71, 2.12) and (-0.71, 2.12), whose dot product is 4 instead of 0.
    parent->GetTransform().SetLocalScale({1, 3, 1});
    SceneObject* child = SceneObject::Create("Child", parent);
    child->GetTransform().SetLocalEulerAngles({0, 0, 45});
    child->GetTransform().SetLocalPosition({0, 0, 5});
    auto* box = child->AddComponent<BoxCollider>();
    box->center = {0.1f, 0, 0};
    box->size = {1, 2, 1};

    for (Vector3 origin :
         {Vector3(0, 0, 0), Vector3(0.3f, 0.8f, 0), Vector3(-0.2f, -1.2f, 0), Vector3(3, 1, 5)}) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>{origin.x, origin.y, origin.z}));
        // Aiming at the box's world centre guarantees a hit from each of these origins, all of
        // which lie outside the box.
        Vector3 direction = glm::normalize(child->GetTransform().TransformPoint(box->center) - origin);
        RaycastHit hit;
        ASSERT_TRUE(box->Raycast(Ray{origin, direction}, 100.0f, hit));
        Vector3 local = child->GetTransform().InverseTransformPoint(hit.point) - box->center;
        // In local space the shape is a plain box again. Dividing by the half size makes the
        // coordinate across the hit face 1 and the other two at most 1, so the largest one shows
        // both that the point is on the surface and which face it is on.
        Vector3 onFace = glm::abs(local) / (box->size * 0.5f);
        float largest = std::max({onFace.x, onFace.y, onFace.z});
        EXPECT_NEAR(largest, 1.0f, 1e-4f); // on the surface, not inside or beyond it
        // The normal is perpendicular to the two world edges of the face that was hit.
        int faceAxis = onFace.x == largest ? 0 : (onFace.y == largest ? 1 : 2);
        // The first three columns of the matrix are the box's local axes as they lie in the world,
        // and a face is spanned by the two that do not cross it.
        Matrix4 m = child->GetTransform().LocalToWorldMatrix();
        for (int edge = 0; edge < 3; ++edge) {
            // Under skew the axis that crosses the face need not be parallel to its normal, so
            // nothing is asserted about it.
            if (edge == faceAxis) continue;
            EXPECT_NEAR(glm::dot(hit.normal, glm::normalize(Vector3(m[edge]))), 0.0f, 1e-4f);
        }
        // Being perpendicular to the edges allows two opposite normals; this picks the one facing
        // back along the ray.
        EXPECT_LT(glm::dot(hit.normal, direction), 0.0f);
        EXPECT_NEAR(hit.distance, glm::length(hit.point - origin), 1e-4f);
    }
}

// The world radius is 0.5 * 3 = 1.5 on every axis, so the shape stays round under uneven scale,
// and the negative Z scale does no harm. The inside start at y = 1 would lie outside an unscaled
// ball, yet must miss here.
TEST_F(PhysicsShapes, SphereScalesWithTheLargestAxisScale) {
    SceneObject* object = SceneObject::Create("Ball");
    object->GetTransform().SetPosition({0, 0, 10});
    object->GetTransform().SetLocalScale({1, 3, -1});
    auto* sphere = object->AddComponent<SphereCollider>();
    sphere->radius = 0.5f; // 1.5 in the world
    // At x = 1.4 the surface lies sqrt(2.25 - 1.96), about 0.54, in front of the centre, so the
    // ray travels about 9.46.
    float offAxis = 10.0f - std::sqrt(1.5f * 1.5f - 1.4f * 1.4f);
    Vector3 offAxisNormal = glm::normalize(Vector3(1.4f, 0, offAxis - 10.0f));
    ExpectRays(
        *sphere,
        {
            {"head on", {0, 0, 0}, {0, 0, 1}, true, 8.5f, {0, 0, -1}},
            {"from below", {0, -5, 10}, {0, 1, 0}, true, 3.5f, {0, -1, 0}},
            {"off axis, inside the largest scale", {1.4f, 0, 0}, {0, 0, 1}, true, offAxis, offAxisNormal},
            {"just outside", {1.6f, 0, 0}, {0, 0, 1}, false},
            {"behind the origin", {0, 0, 20}, {0, 0, 1}, false},
            {"starting inside", {0, 1, 10}, {1, 0, 0}, false},
        });
    EXPECT_FLOAT_EQ(sphere->WorldRadius(), 1.5f);
    ExpectNear(sphere->Bounds().max, {1.5f, 1.5f, 11.5f});
}

TEST_F(PhysicsShapes, MeshColliderHitsFrontFacesInWorldUnits) {
    SceneObject* object = SceneObject::Create("Quad");
    object->GetTransform().SetPosition({0, 0, 5});
    object->GetTransform().SetLocalScale({2, 2, 3});
    auto* collider = object->AddComponent<MeshCollider>();
    // The slanted ray below climbs 1 unit over 8 and so travels sqrt(65), about 8.06, to the
    // plane. The ray from behind meets the quad's back and must pass through.
    collider->SetMesh(Quad(1.0f)); // its plane sits at world z = 5 + 1 * 3

    ExpectRays(*collider,
               {
                   {"centre", {0, 0, 0}, {0, 0, 1}, true, 8.0f, {0, 0, -1}},
                   {"inside only once scaled", {1.5f, -1.5f, 0}, {0, 0, 1}, true, 8.0f, {0, 0, -1}},
                   {"slanted", {0, 0, 0}, {0, 1, 8}, true, std::sqrt(1.0f + 8.0f * 8.0f), {0, 0, -1}},
                   {"beside", {2.5f, 0, 0}, {0, 0, 1}, false},
                   {"back face", {0, 0, 20}, {0, 0, -1}, false},
               });

    RaycastHit hit;
    ASSERT_TRUE(collider->Raycast(Ray{{1.5f, 0, 0}, {0, 0, 1}}, 100.0f, hit));
    EXPECT_NEAR(hit.textureCoord.x, 0.875f, 1e-4f); // local x 0.75 of [-1, 1]
    EXPECT_NEAR(hit.textureCoord.y, 0.5f, 1e-4f);
    // Either of the quad's two triangles is accepted; only a missing index would fail.
    EXPECT_GE(hit.triangleIndex, 0);
    // In local space, with Z scaled by 3, the same path is only about 2.67 long. A limit compared
    // with that length would wrongly let this hit through.
    EXPECT_FALSE(collider->Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, 7.9f, hit)) << "max distance is in world units";
    EXPECT_TRUE(collider->Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, 8.1f, hit));

    // A collider without a mesh has no shape: rays miss, the bounds are empty and there is no
    // closest point to return.
    collider->SetMesh(nullptr);
    EXPECT_FALSE(collider->Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, 100.0f, hit));
    EXPECT_TRUE(collider->Bounds().IsEmpty());
    EXPECT_FALSE(collider->ClosestPoint({0, 0, 0}).has_value());
}

// The ray runs exactly through the line that box and quad collapse to, and still must not hit.
// Zero scale on one axis does not shrink a sphere, which follows the largest axis, so its radius
// is set to zero instead.
TEST_F(PhysicsShapes, FlattenedObjectsAreNeverHitAndNeverCrash) {
    SceneObject* object = SceneObject::Create("Flat");
    object->GetTransform().SetPosition({0, 0, 5});
    object->GetTransform().SetLocalScale({1, 0, 1});
    auto* box = object->AddComponent<BoxCollider>();
    auto* mesh = object->AddComponent<MeshCollider>();
    mesh->SetMesh(Quad());
    auto* sphere = object->AddComponent<SphereCollider>();
    sphere->radius = 0.0f;
    RaycastHit hit;
    for (const Collider* collider : std::vector<const Collider*>{box, mesh, sphere}) {
        EXPECT_FALSE(collider->Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, 100.0f, hit));
    }
}

TEST_F(PhysicsShapes, ClosestPointsAndSphereOverlaps) {
    SceneObject* turned = SceneObject::Create("Turned");
    turned->GetTransform().SetEulerAngles({0, 45, 0});
    auto* box = turned->AddComponent<BoxCollider>();
    box->size = {2, 2, 2};
    SceneObject* ball = SceneObject::Create("Ball");
    ball->GetTransform().SetPosition({10, 0, 0});
    auto* sphere = ball->AddComponent<SphereCollider>();
    sphere->radius = 1.0f;
    SceneObject* wall = SceneObject::Create("Wall");
    wall->GetTransform().SetPosition({0, 0, 20});
    auto* quad = wall->AddComponent<MeshCollider>();
    quad->SetMesh(Quad());

    struct Case {
        const char* name;
        const Collider* collider;
        Vector3 center;
        float radius;
        bool touches;
    };
    const float diagonal = 0.75f; // (0.75, 0, 0.75) is 1.06 along a turned face normal
    // The turned box's corners reach 1.41 along world X and Z, so (1.3, 0, 1.3) is inside its
    // bounds, yet it lies 1.84 along the face normal, 0.84 beyond the face. The sphere and quad
    // rows leave a gap of 0.5 and put the radius on either side of it, and a radius of zero still
    // touches when the point is inside the box.
    for (const Case& c : std::vector<Case>{
             {"box, point inside", box, {0.2f, 0.9f, 0}, 0.0f, true},
             {"box, just reaching a turned face", box, {diagonal, 0, diagonal}, 0.1f, true},
             {"box, inside its bounds but off its corner", box, {1.3f, 0, 1.3f}, 0.1f, false},
             {"sphere, reaching", sphere, {8.5f, 0, 0}, 0.6f, true},
             {"sphere, short", sphere, {8.5f, 0, 0}, 0.4f, false},
             {"quad, in front of it", quad, {0.5f, 0.5f, 19.5f}, 0.6f, true},
             {"quad, past its edge", quad, {1.5f, 0, 20}, 0.4f, false},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.collider->OverlapsSphere(c.center, c.radius), c.touches);
    }

    // Each answer is the outside point brought to the surface: for the quad, x = 3 stops at the
    // edge x = 1 while y = 0.5 is kept. The results are optional and are dereferenced unchecked,
    // so each collider needs a shape.
    ExpectNear(*quad->ClosestPoint({3, 0.5f, 18}), {1, 0.5f, 20});
    ExpectNear(*sphere->ClosestPoint({10, 5, 0}), {10, 1, 0});
    ExpectNear(*box->ClosestPoint({0, 5, 0}), {0, 1, 0});
}
