/*
 * Checks the geometry handed to the navigation build for winding, index ranges and the triangle
 * ranges recorded for solids. Two helpers derive a normal and a centroid from the vertex and index
 * lists, and a third combines them to test that a closed body faces outwards. The first tests look
 * at a floor and a rotated box directly. The later ones copy a part holding both into another
 * geometry through a transform, where index offsets and winding can go wrong.
 */
#include "engine/nav/NavGeometry.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace Engine;

namespace {

// The cross product follows the order of the three indices, so swapping two of them reverses it.
// It is not normalised: its length is twice the triangle's area, which is enough for the sign
// tests, and a degenerate triangle gives zero and fails them.
Vector3 TriangleNormal(const NavGeometry& geometry, int triangle) {
    const std::vector<Vector3>& v = geometry.Vertices();
    const std::vector<int>& i = geometry.Indices();
    Vector3 a = v[i[triangle * 3]];
    Vector3 b = v[i[triangle * 3 + 1]];
    Vector3 c = v[i[triangle * 3 + 2]];
    return glm::cross(b - a, c - a);
}

Vector3 TriangleCentroid(const NavGeometry& geometry, int triangle) {
    const std::vector<Vector3>& v = geometry.Vertices();
    const std::vector<int>& i = geometry.Indices();
    return (v[i[triangle * 3]] + v[i[triangle * 3 + 1]] + v[i[triangle * 3 + 2]]) / 3.0f;
}

// Every face of a closed convex body points away from a point inside it.
void ExpectFacesOutward(const NavGeometry& geometry, const Vector3& inside) {
    for (int t = 0; t < geometry.TriangleCount(); ++t) {
        EXPECT_GT(glm::dot(TriangleNormal(geometry, t), TriangleCentroid(geometry, t) - inside), 0.0f)
            << "triangle " << t;
    }
}

} // namespace

// Recast only walks on triangles facing up, so a floor wound the other way silently gives no mesh.
TEST(NavGeometry, FloorFacesUpAndCoversItsExtents) {
    NavGeometry geometry;
    geometry.AddFloor({3, 1, -2}, {4, 5});
    ASSERT_EQ(geometry.TriangleCount(), 2);
    for (int t = 0; t < 2; ++t) {
        Vector3 n = glm::normalize(TriangleNormal(geometry, t));
        EXPECT_NEAR(n.y, 1.0f, 1e-6f);
    }
    // The second argument holds half extents: corners must lie 4 from x = 3 and 5 from z = -2, so
    // the floor spans -1 to 7 in x and -7 to 3 in z.
    for (const Vector3& v : geometry.Vertices()) {
        EXPECT_FLOAT_EQ(std::abs(v.x - 3.0f), 4.0f);
        EXPECT_FLOAT_EQ(v.y, 1.0f);
        EXPECT_FLOAT_EQ(std::abs(v.z + 2.0f), 5.0f);
    }
    EXPECT_TRUE(geometry.Solids().empty());
}

TEST(NavGeometry, BoxIsOneSolidWithOutwardFacesInAnyRotation) {
    const Quaternion rotations[] = {IdentityRotation(), glm::angleAxis(glm::radians(30.0f), Vectors::Up),
                                    glm::angleAxis(glm::radians(200.0f), glm::normalize(Vector3(1, 2, 3)))};
    for (const Quaternion& rotation : rotations) {
        NavGeometry geometry;
        geometry.AddFloor({0, 0, 0}, {1, 1}); // the box's triangles must not start at zero
        Vector3 center(1, 2, 3);
        Vector3 half(0.5f, 1.0f, 2.0f);
        geometry.AddBox(center, half, rotation);
        ASSERT_EQ(geometry.TriangleCount(), 14);
        ASSERT_EQ(geometry.Solids().size(), 1u);
        EXPECT_EQ(geometry.Solids()[0].firstTriangle, 2);
        EXPECT_EQ(geometry.Solids()[0].triangleCount, 12);

        // A second geometry without the floor is needed because the outward test visits every
        // triangle, and the floor is not part of the convex body.
        NavGeometry box;
        box.AddBox(center, half, rotation);
        ExpectFacesOutward(box, center);
        for (const Vector3& v : box.Vertices()) {
            // Undoing the rotation about the centre brings each corner back to the box's own axes,
            // where it must sit at plus or minus the half extents.
            Vector3 local = glm::inverse(rotation) * (v - center);
            EXPECT_NEAR(std::abs(local.x), half.x, 1e-5f);
            EXPECT_NEAR(std::abs(local.y), half.y, 1e-5f);
            EXPECT_NEAR(std::abs(local.z), half.z, 1e-5f);
        }
    }
}

TEST(NavGeometry, AppendTransformsVerticesAndKeepsIndicesAndSolidsInRange) {
    NavGeometry part;
    part.AddFloor({0, 0, 0}, {1, 1});
    part.AddBox({0, 1, 0}, {0.5f, 1, 0.5f});

    NavGeometry level;
    level.AddFloor({0, 0, 0}, {10, 10});
    Matrix4 transform = glm::translate(Matrix4(1.0f), Vector3(5, 0, -3)) *
                        glm::rotate(Matrix4(1.0f), glm::radians(90.0f), Vector3(0, 1, 0));
    level.Append(part, transform);
    level.Append(part, transform);

    ASSERT_EQ(level.TriangleCount(), 2 + 2 * part.TriangleCount());
    ASSERT_EQ(level.Solids().size(), 2u);
    // The part has 14 triangles and its solid starts at 2. Behind the level's own 2 triangles, the
    // copied solids must therefore start at 4 and at 2 + 14 + 2 = 18.
    EXPECT_EQ(level.Solids()[0].firstTriangle, 2 + 2);
    EXPECT_EQ(level.Solids()[1].firstTriangle, 2 + part.TriangleCount() + 2);
    for (int index : level.Indices()) {
        ASSERT_GE(index, 0);
        ASSERT_LT(index, static_cast<int>(level.Vertices().size()));
    }
    // The appended box's corners land where the transform puts them.
    const NavGeometry::Solid& solid = level.Solids()[1];
    for (int i = solid.firstTriangle * 3; i < (solid.firstTriangle + solid.triangleCount) * 3; ++i) {
        Vector3 v = level.Vertices()[level.Indices()[i]];
        EXPECT_NEAR(std::abs(v.x - 5.0f), 0.5f, 1e-5f);
        EXPECT_NEAR(std::abs(v.z + 3.0f), 0.5f, 1e-5f);
    }
}

// A mirroring transform reverses the winding; Append has to flip it back or floors face down.
TEST(NavGeometry, AppendWithMirrorKeepsFacing) {
    NavGeometry part;
    part.AddFloor({0, 0, 0}, {1, 1});
    part.AddBox({3, 1, 0}, {0.5f, 1, 0.5f});
    struct Case {
        const char* name;
        Vector3 scale;
    };
    // Mirroring one axis gives a negative determinant and needs the flip. Mirroring x and z
    // together is a half turn with a positive determinant, where a flip would turn the floor over.
    for (Case c :
         {Case{"mirror x", {-1, 1, 1}}, Case{"mirror z", {1, 1, -2}}, Case{"mirror x and z", {-1, 1, -1}}}) {
        NavGeometry level;
        level.Append(part, glm::scale(Matrix4(1.0f), c.scale));
        for (int t = 0; t < 2; ++t)
            EXPECT_GT(TriangleNormal(level, t).y, 0.0f) << c.name;
        const NavGeometry::Solid& solid = level.Solids()[0];
        Vector3 center = Vector3(3, 1, 0) * c.scale;
        for (int t = solid.firstTriangle; t < solid.firstTriangle + solid.triangleCount; ++t) {
            EXPECT_GT(glm::dot(TriangleNormal(level, t), TriangleCentroid(level, t) - center), 0.0f)
                << c.name << " triangle " << t;
        }
    }
}
