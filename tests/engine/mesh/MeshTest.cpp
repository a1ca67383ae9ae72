#include "engine/mesh/Mesh.h"
#include "engine/math/Rotation.h"
#include "engine/mesh/MeshShapes.h"
#include "engine/services/Log.h"
#include "support/VectorExpect.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

using EngineTests::ExpectNear;

class MeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearEntries();
    }
};

using MeshRaycast = MeshTest;
using MeshGeometry = MeshTest;

} // namespace

TEST_F(MeshRaycast, HitsTheNearestFaceFromEverySide) {
    // A 2 x 4 x 6 box: faces at x = +-1, y = +-2, z = +-3. Faces are +X, -X, +Y, -Y, +Z, -Z, two
    // triangles each.
    Mesh box = MeshShapes::Box({2, 4, 6});
    struct Case {
        Vector3 origin, direction;
        float distance;
        Vector3 normal;
        uint32_t face;
    };
    const Case cases[] = {
        {{10, 0.5f, 0.5f}, {-1, 0, 0}, 9, {1, 0, 0}, 0},    {{-10, 0.5f, -1}, {1, 0, 0}, 9, {-1, 0, 0}, 1},
        {{0.2f, 10, 1}, {0, -1, 0}, 8, {0, 1, 0}, 2},       {{0.2f, -10, 1}, {0, 1, 0}, 8, {0, -1, 0}, 3},
        {{-0.3f, 1, 10}, {0, 0, -1}, 7, {0, 0, 1}, 4},      {{-0.3f, 1, -10}, {0, 0, 1}, 7, {0, 0, -1}, 5},
        {{0.5f, 1.5f, -13}, {0, 0, 20}, 10, {0, 0, -1}, 5}, // unnormalised direction
    };
    for (const Case& c : cases) {
        std::optional<MeshRaycastHit> hit = box.Raycast(c.origin, c.direction);
        ASSERT_TRUE(hit) << "ray from " << c.origin.x << "," << c.origin.y << "," << c.origin.z;
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        ExpectNear(hit->point, c.origin + glm::normalize(c.direction) * c.distance);
        ExpectNear(hit->faceNormal, c.normal);
        ExpectNear(hit->normal, c.normal);
        EXPECT_EQ(hit->triangle / 2, c.face);
        EXPECT_NEAR(hit->barycentric.x + hit->barycentric.y + hit->barycentric.z, 1.0f, 1e-5f);
        // With back faces on, the far face is behind the near one and must not win.
        std::optional<MeshRaycastHit> both = box.Raycast(c.origin, c.direction, 100.0f, true);
        ASSERT_TRUE(both);
        EXPECT_NEAR(both->distance, c.distance, 1e-4f);
    }
}

TEST_F(MeshRaycast, PicksTheNearerOfTwoStackedQuads) {
    // Two parallel quads facing -Z at z = 5 and z = 2, listed far one first.
    Mesh mesh(
        {{-1, -1, 5}, {-1, 1, 5}, {1, 1, 5}, {1, -1, 5}, {-1, -1, 2}, {-1, 1, 2}, {1, 1, 2}, {1, -1, 2}},
        {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
    std::optional<MeshRaycastHit> hit = mesh.Raycast({0.2f, 0.1f, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 2.0f, 1e-5f);
    EXPECT_GE(hit->triangle, 2u);
    ExpectNear(hit->faceNormal, {0, 0, -1});
}

TEST_F(MeshRaycast, StopsAtMaxDistanceAndSkipsBackFaces) {
    Mesh box = MeshShapes::Box({2, 2, 2});
    EXPECT_FALSE(box.Raycast({0, 0, -5}, {0, 0, 1}, 3.9f));
    EXPECT_TRUE(box.Raycast({0, 0, -5}, {0, 0, 1}, 4.1f));
    EXPECT_FALSE(box.Raycast({0, 0, -5}, {0, 0, -1}));

    // From inside only back faces are in the way.
    EXPECT_FALSE(box.Raycast({0, 0, 0}, {1, 0, 0}));
    std::optional<MeshRaycastHit> inside = box.Raycast({0, 0, 0}, {1, 0, 0}, 10.0f, true);
    ASSERT_TRUE(inside);
    EXPECT_NEAR(inside->distance, 1.0f, 1e-5f);
    ExpectNear(inside->faceNormal, {1, 0, 0});

    // Degenerate rays find nothing and do not complain.
    EXPECT_FALSE(box.Raycast({0, 0, -5}, {0, 0, 0}));
    EXPECT_FALSE(box.Raycast({0, 0, -5}, {0, 0, 1}, -1.0f));
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(MeshRaycast, InterpolatesUvAndSmoothNormal) {
    Mesh plane = MeshShapes::Plane({4, 2});
    const float g = MeshShapes::UvGutter;
    std::optional<MeshRaycastHit> hit = plane.Raycast({1, 3, -0.5f}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->uv.x, g + (1 - 2 * g) * 0.75f, 1e-5f);
    EXPECT_NEAR(hit->uv.y, g + (1 - 2 * g) * 0.25f, 1e-5f);

    // On a sphere the smooth normal points from the centre to the hit, the face normal only roughly.
    Mesh sphere = MeshShapes::Sphere(1.0f, 12, 6);
    Vector3 direction = glm::normalize(Vector3(-1, -0.4f, -0.7f));
    std::optional<MeshRaycastHit> onSphere = sphere.Raycast(-direction * 5.0f, direction);
    ASSERT_TRUE(onSphere);
    Vector3 radial = glm::normalize(onSphere->point);
    EXPECT_GT(glm::dot(onSphere->normal, radial), 0.995f);
    EXPECT_GT(glm::dot(onSphere->faceNormal, radial), 0.95f);
}

TEST_F(MeshRaycast, SurvivesBrokenMeshes) {
    Mesh broken({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 1, 2, 0, 1, 7, 2});
    EXPECT_FALSE(broken.IsValid());
    EXPECT_NE(broken.Problem().find("multiple of 3"), std::string::npos);
    broken.SetIndices({0, 1, 2, 0, 1, 7});
    EXPECT_NE(broken.Problem().find("vertex 7"), std::string::npos);
    // The good triangle still answers; the bad one is skipped.
    std::optional<MeshRaycastHit> hit = broken.Raycast({0.2f, 0.2f, -1}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->triangle, 0u);
}

TEST_F(MeshGeometry, BoundsAndAreaFollowThePositions) {
    Mesh box = MeshShapes::Box({1, 2, 3});
    ExpectNear(box.Bounds().min, {-0.5f, -1, -1.5f});
    ExpectNear(box.Bounds().max, {0.5f, 1, 1.5f});
    EXPECT_NEAR(box.SurfaceArea(), 2 * (1 * 2 + 2 * 3 + 3 * 1), 1e-4f);

    box.SetPositions({{4, 5, 6}, {-1, 7, 2}});
    ExpectNear(box.Bounds().min, {-1, 5, 2});
    ExpectNear(box.Bounds().max, {4, 7, 6});
    EXPECT_TRUE(Mesh().Bounds().IsEmpty());
}

TEST_F(MeshGeometry, RecalculateNormalsKeepsHardEdgesAndSmoothsShared) {
    // The box's faces have their own vertices, so each vertex gets its face's normal.
    Mesh box = MeshShapes::Box({1, 2, 3}, 2);
    std::vector<Vector3> expected = box.Normals();
    box.RecalculateNormals();
    ASSERT_EQ(box.Normals().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ExpectNear(box.Normals()[i], expected[i], 1e-5f);

    // A vertex shared by a big and a small face leans towards the big one (area weighting).
    Mesh hinge({{0, 0, 0}, {0, 0, 1}, {4, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 3, 1});
    hinge.RecalculateNormals();
    Vector3 shared = hinge.Normals()[0];
    EXPECT_NEAR(glm::length(shared), 1.0f, 1e-5f);
    ExpectNear(shared, glm::normalize(Vector3(1, 4, 0)), 1e-5f);
}

TEST_F(MeshGeometry, RevisionChangesWithContentOnly) {
    Mesh a = MeshShapes::Box({1, 1, 1});
    Mesh b = MeshShapes::Box({1, 1, 1});
    EXPECT_NE(a.Revision(), b.Revision());

    Mesh copy = a;
    EXPECT_EQ(copy.Revision(), a.Revision());
    uint64_t before = a.Revision();
    a.SetUvs(a.Uvs());
    EXPECT_NE(a.Revision(), before);
    EXPECT_EQ(copy.Revision(), before);

    uint64_t copyRevision = copy.Revision();
    Mesh moved = std::move(copy);
    EXPECT_EQ(moved.Revision(), copyRevision);
    EXPECT_EQ(copy.VertexCount(), 0u); // the moved-from state is defined: empty
    EXPECT_NE(copy.Revision(), copyRevision);
}
