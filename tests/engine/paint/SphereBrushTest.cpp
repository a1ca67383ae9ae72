/*
 * Checks what a sphere stamp does to a texture by working out the answer a second, plainer way.
 * Meshes are baked into surface points, one stamp is painted, and a reference made by testing the
 * baked points in world space says which texels had to change, which may go either way and which
 * had to stay. The later tests run the same stamps through the different kernels and compare the
 * results with that reference or with each other. The active kernel is state shared by the whole
 * program, so tests that switch it hold an EachKernel object that puts the widest one back. Log
 * entries are shared too, and the fixture clears them before each test.
 */
#include "engine/paint/SphereBrush.h"
#include "engine/math/Mathf.h"
#include "engine/math/Rotation.h"
#include "engine/mesh/MeshShapes.h"
#include "engine/paint/MeshBake.h"
#include "engine/paint/PaintTexture.h"
#include "engine/services/Log.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>

using namespace Engine;

namespace {

// Shared by all tests here through the alias below, which also gives the tests their suite name.
class SphereBrushTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        // Tests that count errors or warnings expect exact numbers, so entries left by an earlier
        // test have to go first.
        Log::ClearEntries();
    }
};

using PaintSphereBrush = SphereBrushTest;

// The matrices act on column vectors, so a point is scaled first, then turned, then moved. To put
// a child under a parent, multiply with the parent on the left.
Matrix4 Trs(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    return glm::translate(Matrix4(1.0f), position) * glm::mat4_cast(rotation) *
           glm::scale(Matrix4(1.0f), scale);
}

// A random placement for a random stamp: moved, turned and stretched (mirrored on every third
// stamp), and on every fourth from the third on under a stretched parent, where the object's axes
// no longer meet at right angles.
Matrix4 RandomPlacement(int stamp, std::mt19937& random) {
    // The draws are made inside function arguments, whose order of evaluation C++ leaves open, so
    // one seed may give other placements under another compiler. Checks should hold for whatever
    // placement comes out.
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), signedUnit(-1.0f, 1.0f);
    // The X and Y scales lie between 0.5 and 1.5 and Z is -1 or 1.2. No scale is zero, so the
    // matrix can be inverted, which the normal matrix of the reference needs.
    Matrix4 objectToWorld = Trs({signedUnit(random), signedUnit(random), signedUnit(random)},
                                Rotation::Euler(360 * unit(random), 360 * unit(random), 360 * unit(random)),
                                {0.5f + unit(random), 0.5f + unit(random), stamp % 3 == 0 ? -1.0f : 1.2f});
    // Applied from the left, the stretch comes after the child's rotation, and that is what skews
    // the axes. It catches stamps 2, 6, 10 and so on; stamp 6 is both skewed and mirrored.
    if (stamp % 4 == 2) objectToWorld = Trs({}, IdentityRotation(), {1.6f, 0.7f, 1.0f}) * objectToWorld;
    return objectToWorld;
}

// A texel is four bytes, and the index is widened before the multiplication so that the byte
// offset is computed in size_t.
bool IsWhite(const PaintTexture& texture, uint32_t texel) {
    const uint8_t* p = texture.Data() + static_cast<size_t>(texel) * 4;
    return p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255;
}

// Finds painted texels by their colour alone, so it suits a texture that started out white and a
// brush that is not white. A texel painted so faintly that it rounds back to 255 in every channel
// would be missed.
std::set<uint32_t> ChangedTexels(const PaintTexture& texture) {
    std::set<uint32_t> changed;
    for (uint32_t t = 0; t < texture.TexelCount(); ++t)
        if (!IsWhite(texture, t)) changed.insert(t);
    return changed;
}

// The texels a stamp should paint, by testing every baked point in world space. Points within
// float rounding of the radius may go either way, so they are listed apart.
struct Expected {
    // Texels in inside have to be painted; those in onRim may be painted or not, and neither
    // outcome is a failure.
    std::set<uint32_t> inside, onRim;
};

// Distances are measured after the transform, in world space, so the result also holds for
// stretched, mirrored and skewed objects, where the sphere is no sphere in object space.
Expected TexelsWithin(const MeshBake& bake, const Matrix4& objectToWorld, const Vector3& centre,
                      float radius) {
    Expected expected;
    // The margin grows with the radius because float rounding does. For a radius of 0.5 it is
    // 0.000005: a point at 0.49999 is inside, one at 0.500001 is on the rim and one at 0.50001 is
    // left out.
    const float margin = radius * 1e-5f;
    bake.Points().ForEach([&](size_t record, const Vector3& point) {
        float distance = glm::length(Vector3(objectToWorld * Vector4(point, 1.0f)) - centre);
        if (distance <= radius - margin) {
            expected.inside.insert(bake.Points().Texel(record));
        } else if (distance <= radius + margin) {
            expected.onRim.insert(bake.Points().Texel(record));
        }
    });
    return expected;
}

// Checks both directions: every texel in inside was painted, and nothing was painted that is in
// neither set. Rim texels therefore pass whether painted or not.
void ExpectPainted(const std::set<uint32_t>& painted, const Expected& expected) {
    for (uint32_t texel : expected.inside)
        EXPECT_TRUE(painted.count(texel)) << "texel " << texel << " inside was not painted";
    for (uint32_t texel : painted)
        EXPECT_TRUE(expected.inside.count(texel) || expected.onRim.count(texel))
            << "texel " << texel << " outside";
}

// A strip 4 mm wide and 1 m long whose texture rows run across it: a block of texels is then a sliver
// far longer than it is wide, and a stamp cuts across many blocks.
Mesh NarrowStrip() {
    // U runs over the 4 mm and V over the metre. Baked at 200 x 40, a texel covers 0.02 mm by 25
    // mm. The index order makes both triangles face +Y, in agreement with the normals given.
    return Mesh({{0, 0, 0}, {0.004f, 0, 0}, {0.004f, 0, 1}, {0, 0, 1}}, {0, 2, 1, 0, 3, 2},
                {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
}

// A mesh baked at a texture size, named for traces.
struct Surface {
    // Shown in the failure trace, so it names the shape together with its texture size.
    const char* name;
    Mesh mesh;
    int width, height;
};

// Taking the array by reference lets the compiler deduce N. The bakes come back in the order of
// the surfaces, so one index serves both, and they are made once and reused for every kernel.
template <size_t N>
std::vector<MeshBake> BakeEach(const Surface (&surfaces)[N]) {
    std::vector<MeshBake> bakes;
    for (const Surface& surface : surfaces)
        bakes.emplace_back(surface.mesh, surface.width, surface.height);
    return bakes;
}

// Runs every stamp of a test with each kernel this processor has in turn, back to the widest after.
class EachKernel {
public:
    // As a destructor this also runs when a test leaves early through a failed ASSERT or a skip,
    // so the kernel chosen there does not leak into the next test.
    ~EachKernel() { SphereBrush::UseKernel(SphereBrush::Kernel::Avx512); }
    // Returns the kernels from widest to portable. Callers rely on that order: they drop the
    // portable one with pop_back.
    static std::vector<SphereBrush::Kernel> All() {
        std::vector<SphereBrush::Kernel> kernels;
        for (SphereBrush::Kernel kernel :
             {SphereBrush::Kernel::Avx512, SphereBrush::Kernel::Avx2, SphereBrush::Kernel::Portable}) {
            SphereBrush::UseKernel(kernel);
            // Asking for a kernel does not guarantee getting it, so it is listed when it reads
            // back as the active one. Without this check a kernel the processor lacks would be
            // tested under the wrong name.
            if (SphereBrush::ActiveKernel() == kernel) kernels.push_back(kernel);
        }
        SphereBrush::UseKernel(SphereBrush::Kernel::Avx512);
        return kernels;
    }
    static const char* Name(SphereBrush::Kernel kernel) {
        return kernel == SphereBrush::Kernel::Avx512 ? "AVX-512 kernel"
               : kernel == SphereBrush::Kernel::Avx2 ? "AVX2 kernel"
                                                     : "portable kernel";
    }
};

} // namespace

TEST_F(PaintSphereBrush, StampOnAPlanePaintsADiscOfTheExpectedArea) {
    // 2 x 2 plane on 256 x 256 texels: the island spans 256 * (1 - 2 gutter) texels for 2 metres.
    const int size = 256;
    // The gutter is left free on both sides of the island, so the two metres are spread over fewer
    // than 256 texels and a texel is a little larger than 2 / 256 m.
    const float metresPerTexel = 2.0f / (size * (1.0f - 2.0f * MeshShapes::UvGutter));
    MeshBake bake(MeshShapes::Plane({2, 2}), size, size);
    struct Case {
        Vector3 centre;
        float radius;
    };
    // The second and third spheres have their centres off the plane, so they cut a smaller disc:
    // radius 0.2 at height 0.05 gives sqrt(0.04 - 0.0025), about 0.194 m.
    for (Case c :
         {Case{{0, 0, 0}, 0.5f}, Case{{0.31f, 0.05f, -0.27f}, 0.2f}, Case{{-0.4f, -0.1f, 0.4f}, 0.33f}}) {
        PaintTexture texture(size, size);
        SphereBrush brush{c.centre, c.radius, Color::Red()};
        size_t painted = brush.Paint(texture, bake);
        // The disc cut from the sphere by the plane, in texels, give or take the rim's rounding.
        float discRadius = std::sqrt(c.radius * c.radius - c.centre.y * c.centre.y) / metresPerTexel;
        float expected = Mathf::Pi * discRadius * discRadius;
        // The circumference in texels. Rounding can only add or drop texels along this line, so
        // the tolerance below is half a texel over its whole length and grows with the radius, not
        // with the area.
        float rim = 2.0f * Mathf::Pi * discRadius;
        EXPECT_NEAR(static_cast<float>(painted), expected, 0.5f * rim) << c.radius;
        ExpectPainted(ChangedTexels(texture), TexelsWithin(bake, Matrix4(1.0f), c.centre, c.radius));
        // The returned count has to match the texels that really changed. This works because the
        // brush is opaque red on white, so each painted texel looks different afterwards.
        EXPECT_EQ(ChangedTexels(texture).size(), painted);
    }
}

TEST_F(PaintSphereBrush, PaintsExactlyTheTexelsInsideUnderAnyTransform) {
    Mesh mesh = MeshShapes::RoundedBox({1.0f, 0.4f, 0.8f}, 0.1f, 6);
    MeshBake bake(mesh, 256, 256);
    struct Case {
        const char* name;
        Matrix4 objectToWorld;
        Vector3 centre;
        float radius;
    };
    // A stretched parent of a turned child: the object's axes no longer meet at right angles.
    const Matrix4 sheared = Trs({0.3f, 0, 0}, IdentityRotation(), {2.0f, 0.6f, 1.0f}) *
                            Trs({0, 0, 0}, Rotation::Euler(30, 45, 0), Vector3(1));
    // Each centre is chosen near the transformed surface. In the moved case it is the identity
    // centre carried along: 0.5 + 5 = 5.5, 0.1 - 2 = -1.9 and 0.2 + 3 = 3.2. In the sheared case
    // the matrix itself carries it.
    const Case cases[] = {
        {"identity", Matrix4(1.0f), {0.5f, 0.1f, 0.2f}, 0.25f},
        {"moved", Trs({5, -2, 3}, IdentityRotation(), Vector3(1)), {5.5f, -1.9f, 3.2f}, 0.25f},
        {"turned", Trs({0, 0, 0}, Rotation::Euler(30, 70, -20), Vector3(1)), {0.1f, 0.45f, 0.3f}, 0.3f},
        {"stretched", Trs({1, 0, 0}, IdentityRotation(), {3, 0.5f, 1}), {2.5f, 0.1f, 0.1f}, 0.4f},
        {"all at once",
         Trs({-2, 1, 4}, Rotation::Euler(-40, 15, 60), {0.5f, 2.0f, 1.5f}),
         {-2.2f, 1.3f, 4.4f},
         0.3f},
        {"mirrored", Trs({0, 0, 0}, IdentityRotation(), {-1, 1, 1}), {-0.5f, 0.1f, 0.2f}, 0.25f},
        {"sheared", sheared, Vector3(sheared * Vector4(0.5f, 0.1f, 0.2f, 1.0f)), 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintTexture texture(256, 256);
        SphereBrush brush{c.centre, c.radius, Color::Blue()};
        size_t painted = brush.Paint(texture, bake, c.objectToWorld);
        // The reference uses the same matrix as the stamp but measures in world space, so it needs
        // no inverse and no special handling of scale.
        Expected expected = TexelsWithin(bake, c.objectToWorld, c.centre, c.radius);
        // Guards against a centre that misses the mesh: with few or no texels expected, the
        // comparison below would prove next to nothing.
        EXPECT_GT(expected.inside.size(), 100u);
        EXPECT_EQ(ChangedTexels(texture).size(), painted);
        ExpectPainted(ChangedTexels(texture), expected);
    }
}

TEST_F(PaintSphereBrush, WithASprayDirectionOnlyTexelsFacingItTakePaint) {
    // A thin board, so the sphere reaches through it to the far face and round its edges.
    Mesh mesh = MeshShapes::RoundedBox({1.0f, 0.06f, 0.8f}, 0.02f, 6);
    MeshBake bake(mesh, 256, 256);
    struct Case {
        const char* name;
        Matrix4 objectToWorld;
        Vector3 centre;
        Vector3 spray;
        bool reachesTheBack; // the sphere holds texels facing away
    };
    // The spray directions are unit vectors here, so the dot product in the oracle is a cosine and
    // its margin of 0.001 means the same angle in each case.
    const Case cases[] = {
        {"straight down", Matrix4(1.0f), {0.1f, 0.03f, 0.1f}, {0, -1, 0}, true},
        {"slanted, turned",
         Trs({1, 2, 0}, Rotation::Euler(20, 40, -10), Vector3(1)),
         {1.2f, 2.0f, 0.1f},
         glm::normalize(Vector3(0.4f, -1.0f, 0.3f)),
         true},
        {"stretched and mirrored",
         Trs({0, 0, 0}, IdentityRotation(), {-2, 0.5f, 1}),
         {-0.9f, 0.0f, 0.35f},
         {0, 1, 0},
         true},
        {"onto an edge face, the broad faces edge-on", Matrix4(1.0f), {0.5f, 0.0f, 0.0f}, {-1, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float radius = 0.15f;
        // The oracle: inside the sphere and with dot(world normal, spray) < 0. Normals turn with the
        // inverse transpose; those within rounding of edge-on may go either way.
        const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(c.objectToWorld)));
        // The sphere test comes first and the facing test then narrows it, so expected starts
        // empty and is filled in the loop below.
        Expected within = TexelsWithin(bake, c.objectToWorld, c.centre, radius), expected;
        bake.Points().ForEach([&](size_t record, const Vector3&) {
            const uint32_t texel = bake.Points().Texel(record);
            const float facing = glm::dot(glm::normalize(normals * bake.Points().Normal(record)), c.spray);
            const bool inside = within.inside.count(texel) > 0, rim = within.onRim.count(texel) > 0;
            if (!inside && !rim) return;
            // A texel must be painted when it is surely inside and surely facing the spray. One
            // that faces it but lies on the rim, or is edge-on within 0.001, may go either way.
            // With a facing of 0.001 or more it enters neither set, so painting it fails the test.
            if (facing < -1e-3f && inside)
                expected.inside.insert(texel);
            else if (facing < 1e-3f)
                expected.onRim.insert(texel);
        });
        PaintTexture texture(256, 256);
        SphereBrush brush{c.centre, radius, Color::Blue()};
        brush.sprayDirection = c.spray;
        brush.Paint(texture, bake, c.objectToWorld);
        EXPECT_GT(expected.inside.size(), 50u);
        // Proves that the direction made a difference: more than 50 texels surely in the sphere
        // were ruled out. In the edge-face case the broad faces are edge-on and land in onRim, so
        // the sum says nothing there and the check is skipped.
        if (c.reachesTheBack) {
            EXPECT_LT(expected.inside.size() + expected.onRim.size() + 50, within.inside.size());
        }
        ExpectPainted(ChangedTexels(texture), expected);
    }
}

TEST_F(PaintSphereBrush, FollowsTheObjectWhenItMoves) {
    MeshBake bake(MeshShapes::Plane({2, 2}), 128, 128);
    SphereBrush brush{{0.3f, 0, 0.2f}, 0.3f, Color::Red()};
    PaintTexture reference(128, 128);
    brush.Paint(reference, bake);
    ASSERT_GT(ChangedTexels(reference).size(), 100u);

    // Moving the object and the brush together paints the same texels...
    Matrix4 moved = Trs({4, 1, -3}, Rotation::Euler(90, 0, 0), Vector3(1));
    // Only the centre is carried along. The radius can stay because the transform turns and moves
    // without scaling.
    SphereBrush follow = brush;
    follow.center = Vector3(moved * Vector4(brush.center, 1.0f));
    PaintTexture texture(128, 128);
    follow.Paint(texture, bake, moved);
    // The expected set comes from the unmoved object and brush. A rigid motion keeps distances, so
    // the same texels must come out.
    ExpectPainted(ChangedTexels(texture), TexelsWithin(bake, Matrix4(1.0f), brush.center, brush.radius));

    // ...while the brush left behind misses the moved plane.
    PaintTexture missed(128, 128);
    // The quarter turn about X stands the plane upright at z = -3, while the brush stays at z =
    // 0.2 with a radius of 0.3, far short of it.
    EXPECT_EQ(brush.Paint(missed, bake, moved), 0u);

    // Stretching the plane twice along X halves the disc's width in texels.
    PaintTexture stretched(128, 128);
    SphereBrush atCentre{{0, 0, 0}, 0.5f, Color::Red()};
    // The reference texture still holds the first disc in the same red, so this check needs the
    // returned count to include texels whose colour did not change. Counting changed texels here
    // would give too small a number.
    size_t plain = atCentre.Paint(reference, bake);
    // The radius is in world units, so at twice the width it reaches 0.5 / 2 = 0.25 along the
    // object's X and still 0.5 along Z: an ellipse of half the area.
    size_t half = atCentre.Paint(stretched, bake, Trs({0, 0, 0}, IdentityRotation(), {2, 1, 1}));
    EXPECT_NEAR(static_cast<float>(half), plain * 0.5f, plain * 0.05f);
    for (uint32_t texel : ChangedTexels(stretched)) {
        float u = ((texel % 128) + 0.5f) / 128.0f;
        // Undoes the plane's UV layout: a U at the left gutter gives x = -1, the middle gives 0
        // and the right gutter gives +1, in object space before the stretch.
        float x = ((u - MeshShapes::UvGutter) / (1 - 2 * MeshShapes::UvGutter) - 0.5f) * 2.0f;
        // The slack of 2 / 128, about 0.016, is roughly one texel's width, for texels at the rim.
        EXPECT_LE(std::fabs(x), 0.25f + 2.0f / 128.0f);
    }
}

TEST_F(PaintSphereBrush, StampOnOneFaceLeavesTheOppositeFaceAlone) {
    Mesh box = MeshShapes::Box({1, 1, 1});
    MeshBake bake(box, 128, 128);
    PaintTexture texture(128, 128);
    // Wide enough to wrap onto the four side faces, not to reach z = -0.5.
    SphereBrush brush{{0, 0, 0.5f}, 0.9f, Color::Green()};
    ASSERT_GT(brush.Paint(texture, bake), 0u);
    size_t front = 0, sides = 0;
    bake.Points().ForEach([&](size_t record, const Vector3& point) {
        bool white = IsWhite(texture, bake.Points().Texel(record));
        // The sphere ends at z = 0.5 - 0.9 = -0.4, which leaves 0.1 to the back face. Every baked
        // point there is checked, whatever its X and Y.
        if (point.z < -0.499f) {
            EXPECT_TRUE(white) << point.x << "," << point.y;
        }
        if (point.z > 0.499f && !white) ++front;
        // Leaving out points near z = 0.5 and z = -0.5 keeps the front and back faces out of this
        // count, so paint on the front cannot pass for paint that wrapped round.
        if (std::fabs(point.z) < 0.49f && !white) ++sides;
    });
    EXPECT_GT(front, 0u);
    EXPECT_GT(sides, 0u);
}

TEST_F(PaintSphereBrush, FalloffIsFullInsideHardnessAndSmoothToTheRadius) {
    // With no hardness set the brush is full right up to the radius, the radius itself included,
    // and drops to nothing just past it.
    SphereBrush hard{{0, 0, 0}, 2.0f};
    EXPECT_EQ(hard.Falloff(0.0f), 1.0f);
    EXPECT_EQ(hard.Falloff(2.0f), 1.0f);
    EXPECT_EQ(hard.Falloff(2.001f), 0.0f);

    SphereBrush soft{{0, 0, 0}, 2.0f};
    soft.hardness = 0.5f;
    struct Case {
        float distance, falloff;
    };
    // Between hardness and radius the falloff is one minus a smoothstep. At 1.25 the way covered
    // is (0.625 - 0.5) / 0.5 = 0.25, the smoothstep 3 * 0.0625 - 2 * 0.015625 = 0.15625 and the
    // falloff 0.84375. Unlike the hard brush, this one is already zero at the radius.
    for (Case c : {Case{0.0f, 1.0f}, Case{1.0f, 1.0f}, Case{1.5f, 0.5f}, Case{1.25f, 0.84375f},
                   Case{2.0f, 0.0f}, Case{3.0f, 0.0f}}) {
        EXPECT_NEAR(soft.Falloff(c.distance), c.falloff, 1e-5f) << c.distance;
    }
    // With hardness 0 the fade starts at the centre. The loop checks that the falloff does not
    // rise anywhere on the way out.
    soft.hardness = 0.0f;
    float previous = 1.0f;
    for (float d = 0.0f; d <= 2.0f; d += 0.05f) {
        EXPECT_LE(soft.Falloff(d), previous);
        previous = soft.Falloff(d);
    }
}

TEST_F(PaintSphereBrush, BlendsByOpacityTimesFalloff) {
    MeshBake bake(MeshShapes::Plane({1, 1}), 64, 64);
    PaintTexture texture(64, 64);
    SphereBrush brush{{0, 0, 0}, 0.4f, Color(0, 0, 0, 1)};
    brush.opacity = 0.5f;
    brush.Paint(texture, bake);
    // The weight is 0.5 * 256 = 128 out of 256. Black over white gives (255 * 128 + 128) >> 8 =
    // 128, and the second stamp (128 * 128 + 128) >> 8 = 64. Alpha is 255 in both brush and
    // texture and stays there.
    EXPECT_EQ(PaintTexture::ToRgba8(texture.GetPixel(32, 32)), (std::array<uint8_t, 4>{128, 128, 128, 255}));
    brush.Paint(texture, bake);
    EXPECT_EQ(PaintTexture::ToRgba8(texture.GetPixel(32, 32)), (std::array<uint8_t, 4>{64, 64, 64, 255}));

    // A soft brush fades: the centre darker than halfway out, which is darker than near the rim.
    PaintTexture soft(64, 64);
    SphereBrush fading{{0, 0, 0}, 0.4f, Color(0, 0, 0, 1)};
    fading.hardness = 0.0f;
    size_t painted = fading.Paint(soft, bake);
    // The metre spans at most 64 texels, so the radius of 0.4 is at most 25.6 texels: 12 texels
    // out is about halfway and 23 lies just inside the rim.
    float centre = soft.GetPixel(32, 32).r, middle = soft.GetPixel(32 + 12, 32).r,
          rim = soft.GetPixel(32 + 23, 32).r;
    EXPECT_LT(centre, middle);
    EXPECT_LT(middle, rim);
    EXPECT_LT(rim, 1.0f);
    EXPECT_GT(painted, 0u);

    SphereBrush clear = brush;
    // A stamp without opacity has to report no texels, even though its sphere covers many.
    clear.opacity = 0.0f;
    EXPECT_EQ(clear.Paint(soft, bake), 0u);
}

TEST_F(PaintSphereBrush, DirtyRectangleBoundsThePaintedTexels) {
    MeshBake bake(MeshShapes::Sphere(1.0f, 24, 12), 128, 128);
    PaintTexture texture(128, 128);
    SphereBrush brush{{0.6f, 0.7f, -0.4f}, 0.3f, Color::Red()};
    ASSERT_GT(brush.Paint(texture, bake), 0u);
    // Starts empty and grows to the smallest rectangle round the changed texels. The texture's own
    // rectangle must equal it, so one that is merely large enough fails.
    TexelRect expected;
    for (uint32_t texel : ChangedTexels(texture))
        expected.Include(static_cast<int>(texel % 128), static_cast<int>(texel / 128));
    EXPECT_EQ(texture.DirtyRect(), expected);

    // Forgets the first stamp's rectangle; otherwise the texture would still be dirty after the
    // miss below and the check would say nothing about it.
    texture.ClearDirty();
    SphereBrush far{{9, 9, 9}, 0.3f, Color::Red()};
    EXPECT_EQ(far.Paint(texture, bake), 0u);
    EXPECT_FALSE(texture.IsDirty());
}

TEST_F(PaintSphereBrush, RefusesMismatchedOrDegenerateInput) {
    MeshBake bake(MeshShapes::Plane({1, 1}), 64, 64);
    // Same height as the bake but half its width. The bake's texel indices would mean other places
    // in such a texture, so the stamp must be refused with one logged error.
    PaintTexture wrongSize(32, 64);
    SphereBrush brush{{0, 0, 0}, 0.4f, Color::Red()};
    EXPECT_EQ(brush.Paint(wrongSize, bake), 0u);
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);

    PaintTexture texture(64, 64);
    // A Y scale of zero flattens the object and leaves the matrix without an inverse. That counts
    // as a warning, not as an error.
    EXPECT_EQ(brush.Paint(texture, bake, Trs({0, 0, 0}, IdentityRotation(), {1, 0, 1})), 0u);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
    // Small is not degenerate: a millimetre-sized plane still takes paint.
    SphereBrush tiny{{0, 0, 0}, 0.0002f, Color::Red()};
    // The determinant of this matrix is only 1e-9, so a fixed cutoff on the determinant would
    // easily refuse it. The plane is 1 mm wide and the brush 0.2 mm in radius.
    EXPECT_GT(tiny.Paint(texture, bake, Trs({0, 0, 0}, IdentityRotation(), Vector3(1e-3f))), 0u);
    // Still the one warning from the flattened object: the tiny stamp must not add another.
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
    // The tiny stamp did paint, so its rectangle is cleared before checking that a brush of radius
    // zero leaves no mark.
    texture.ClearDirty();

    SphereBrush empty{{0, 0, 0}, 0.0f};
    EXPECT_EQ(empty.Paint(texture, bake), 0u);
    EXPECT_FALSE(texture.IsDirty());
}

// With a spray direction a texel takes paint only where its world-space normal n has
// dot(n, sprayDirection) < 0; the rule must hold under turned, stretched and mirrored transforms,
// where the world normal is the inverse transpose applied to the baked one.
TEST_F(PaintSphereBrush, SprayDirectionPaintsOnlySurfaceFacingTheSpray) {
    Mesh mesh = MeshShapes::RoundedBox({1.0f, 0.1f, 0.8f}, 0.04f, 4); // a thin slab: both faces in reach
    MeshBake bake(mesh, 256, 256);
    struct Case {
        const char* name;
        Matrix4 objectToWorld;
        Vector3 centre;
        Vector3 spray;
    };
    // The directions are deliberately not all of unit length, such as (0, 2, 0): the rule depends
    // on the sign of the dot product, and its length must not matter.
    const Case cases[] = {
        {"down", Matrix4(1.0f), {0.1f, 0.0f, 0.0f}, {0, -1, 0}},
        {"up", Matrix4(1.0f), {0.1f, 0.0f, 0.0f}, {0, 2, 0}},
        {"sideways", Matrix4(1.0f), {0.45f, 0.0f, 0.0f}, {-1, -1, 0}},
        {"turned", Trs({1, 2, 0}, Rotation::Euler(30, 40, 70), Vector3(1)), {1, 2, 0}, {0.3f, -1, 0.2f}},
        {"stretched", Trs({0, 0, 0}, Rotation::Euler(0, 0, 25), {2, 0.5f, 1}), {0.2f, 0, 0}, {0, -1, 0}},
        {"mirrored", Trs({0, 0, 0}, IdentityRotation(), {1, -1, 1}), {0.1f, 0, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float radius = 0.3f;
        PaintTexture texture(256, 256);
        SphereBrush brush{c.centre, radius, Color::Red()};
        brush.sprayDirection = c.spray;
        brush.Paint(texture, bake, c.objectToWorld);
        std::set<uint32_t> painted = ChangedTexels(texture);

        // Stretching tilts normals differently from points, so they need the inverse transpose. It
        // does not keep their length, hence the normalize before the dot product below.
        glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(c.objectToWorld)));
        Expected within = TexelsWithin(bake, c.objectToWorld, c.centre, radius);
        Expected facing;
        size_t back = 0;
        const SurfacePointGrid& points = bake.Points();
        for (size_t r = 0; r < points.Size(); ++r) {
            uint32_t texel = points.Texel(r);
            if (!within.inside.count(texel) && !within.onRim.count(texel)) continue;
            float d = glm::dot(glm::normalize(normalMatrix * points.Normal(r)), glm::normalize(c.spray));
            // A texel is in doubt when it lies on the sphere's rim or is within 0.001 of edge-on.
            // Doubtful texels go to onRim on either side of zero; the others have to be painted or
            // left clean according to the sign.
            bool rim = within.onRim.count(texel) || std::fabs(d) < 1e-3f;
            if (d < 0.0f)
                (rim ? facing.onRim : facing.inside).insert(texel);
            else if (rim)
                facing.onRim.insert(texel);
            else
                ++back;
        }
        EXPECT_GT(facing.inside.size(), 100u);
        // Shows that the sphere really reached the far side. Without it the test would also pass
        // for a stamp that had only facing texels in its reach.
        EXPECT_GT(back, 100u); // the other face was in reach and stayed clean
        ExpectPainted(painted, facing);
    }

    // No direction: both faces.
    PaintTexture texture(256, 256);
    SphereBrush all{{0.1f, 0, 0}, 0.3f, Color::Red()};
    all.Paint(texture, bake);
    ExpectPainted(ChangedTexels(texture), TexelsWithin(bake, Matrix4(1.0f), {0.1f, 0, 0}, 0.3f));
}

// FalloffSquared takes the squared distance, which spares a square root, and must agree with
// Falloff. The bound of 0.0001 is about a fortieth of a weight step, 1 / 256.
TEST_F(PaintSphereBrush, SquaredFalloffMatchesTheFalloffWellWithinAWeightStep) {
    for (float radius : {0.0002f, 0.05f, 1.0f, 37.0f}) {
        for (float hardness : {0.0f, 0.25f, 0.5f, 0.9f, 0.99f, 1.0f}) {
            SphereBrush brush{{0, 0, 0}, radius};
            brush.hardness = hardness;
            float worst = 0.0f;
            for (int i = 0; i <= 4000; ++i) {
                // Samples run to 5% past the radius, so the zero beyond the rim is covered too.
                // None falls on the radius itself: sample 3809 is at 0.99986 and 3810 at 1.00013
                // of it. That matters at hardness 1, where the falloff jumps from 1 to 0 and
                // rounding the square could pick the other side.
                const float d = radius * 1.05f * static_cast<float>(i) / 4000.0f;
                worst = std::max(worst, std::fabs(brush.FalloffSquared(d * d) - brush.Falloff(d)));
            }
            EXPECT_LT(worst, 1e-4f) << "radius " << radius << ", hardness " << hardness;
        }
    }
}

// Random stamps against the plainest stamp there is: every baked point tested in world space with
// the exact falloff. Textures of odd sizes start from random colours; stamps reach over the
// texture's edges (the sphere's island spans it) and into cells with only a few points.
TEST_F(PaintSphereBrush, RandomStampsMatchTestingEveryPoint) {
    const Surface surfaces[] = {
        {"sphere 97 x 61", MeshShapes::Sphere(0.5f, 16, 9), 97, 61},
        {"box 130 x 200", MeshShapes::RoundedBox({1.0f, 0.3f, 0.7f}, 0.08f, 4), 130, 200},
        {"plane 64 x 64", MeshShapes::Plane({1, 1}), 64, 64},
        {"narrow strip 200 x 40", NarrowStrip(), 200, 40},
    };
    const std::vector<MeshBake> bakes = BakeEach(surfaces);
    // Declared before the first kernel switch so that it outlives the loop and restores the kernel
    // however the test ends.
    EachKernel restore;
    for (SphereBrush::Kernel kernel : EachKernel::All()) {
        SphereBrush::UseKernel(kernel);
        SCOPED_TRACE(EachKernel::Name(kernel));
        // Seeded afresh for each kernel, so all of them face the same stamps and a failure under
        // one can be compared with the others.
        std::mt19937 random(19);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f), signedUnit(-1.0f, 1.0f);
        for (size_t s = 0; s < std::size(surfaces); ++s) {
            const Surface& surface = surfaces[s];
            const MeshBake& bake = bakes[s];
            SCOPED_TRACE(surface.name);
            const SurfacePointGrid& points = bake.Points();
            // An empty bake would make Size() - 1 below wrap round to a huge number, so the test
            // stops here instead.
            ASSERT_GT(points.Size(), 0u);
            int checked = 0;
            for (int stamp = 0; stamp < 40; ++stamp) {
                SCOPED_TRACE(stamp);
                const Matrix4 objectToWorld = stamp % 4 == 0 ? Matrix4(1.0f) : RandomPlacement(stamp, random);
                // A centre on or near the surface, so that the stamp paints something.
                size_t at = static_cast<size_t>(unit(random) * static_cast<float>(points.Size() - 1));
                Vector3 onSurface(0.0f);
                points.ForEach([&](size_t record, const Vector3& point) {
                    if (record == at) onSurface = point;
                });
                SphereBrush brush;
                // The shift is at most 0.05 along each axis. It often takes the centre off the
                // surface, so small stamps may miss it altogether.
                brush.center = Vector3(objectToWorld * Vector4(onSurface, 1.0f)) +
                               0.05f * Vector3(signedUnit(random), signedUnit(random), signedUnit(random));
                // Multiplying two draws favours small radii: the range is 0.02 to 0.42 but the
                // average is 0.12. Small stamps exercise cells that are only partly covered.
                brush.radius = 0.02f + 0.4f * unit(random) * unit(random);
                brush.color = Color(unit(random), unit(random), unit(random), unit(random));
                brush.opacity = stamp % 5 == 0 ? 1.0f : unit(random);
                brush.hardness = stamp % 7 == 0 ? 1.0f : unit(random);
                if (stamp % 2 == 1)
                    brush.sprayDirection =
                        glm::normalize(Vector3(signedUnit(random), signedUnit(random), signedUnit(random)));

                PaintTexture texture(surface.width, surface.height);
                // Random colours, alpha included, show whether a stamp blends with what was there;
                // a uniform start could hide an offset error.
                for (size_t t = 0; t < texture.ByteSize(); ++t)
                    texture.MutableData()[t] = static_cast<uint8_t>(random() & 0xff);
                // Clearing the rectangle and then reading the revision, both after the fill, makes
                // the later checks of rectangle and tiles speak of the stamp alone.
                texture.ClearDirty();
                const std::vector<uint8_t> before(texture.Data(), texture.Data() + texture.ByteSize());
                const uint64_t revision = texture.Revision();
                const size_t painted = brush.Paint(texture, bake, objectToWorld);

                // The reference: texels certainly painted with their weight, and those within rounding
                // of the rim, of edge-on or of a weight that rounds to nothing, which may go either way.
                const float strength = std::clamp(brush.opacity, 0.0f, 1.0f);
                const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(objectToWorld)));
                const std::array<uint8_t, 4> colour = PaintTexture::ToRgba8(brush.color);
                // Maps a texel to its weight out of 256. Texels in neither this map nor either
                // must keep their bytes exactly.
                std::map<uint32_t, uint32_t> certain;
                std::set<uint32_t> either;
                points.ForEach([&](size_t record, const Vector3& point) {
                    const uint32_t texel = points.Texel(record);
                    const float distance =
                        glm::length(Vector3(objectToWorld * Vector4(point, 1.0f)) - brush.center);
                    if (distance > brush.radius * (1 + 1e-5f)) return;
                    // From here on the point is within the radius or on the rim. A point on the
                    // rim is not dropped but marked, so that it ends up in either.
                    bool unsure = distance > brush.radius * (1 - 1e-5f);
                    if (brush.sprayDirection != Vector3(0.0f)) {
                        const float facing = glm::dot(glm::normalize(normalMatrix * points.Normal(record)),
                                                      brush.sprayDirection);
                        if (facing > 1e-3f) return;
                        // Adds to the doubt and does not replace it: a texel on the rim stays
                        // doubtful even when it clearly faces the spray.
                        unsure = unsure || facing > -1e-3f;
                    }
                    // The half makes the cast round to the nearest weight. The distance is capped
                    // at the radius because a rim point measured slightly too far would otherwise
                    // get a falloff of zero.
                    const float exact =
                        strength * brush.Falloff(std::min(distance, brush.radius)) * 256.0f + 0.5f;
                    const uint32_t w = static_cast<uint32_t>(exact);
                    // Close to a whole number a tiny rounding difference changes the weight: 1.004
                    // becomes 1, but 0.999 would become 0 and leave the texel unpainted. Full
                    // strength gives 256.5, well away from any such edge.
                    if (unsure || std::fabs(exact - std::round(exact)) < 0.01f)
                        either.insert(texel);
                    else if (w > 0)
                        certain[texel] = w;
                });
                checked += certain.empty() ? 0 : 1; // none: off the surface or facing away

                TexelRect bounds;
                for (uint32_t texel = 0; texel < texture.TexelCount(); ++texel) {
                    const uint8_t* now = texture.Data() + static_cast<size_t>(texel) * 4;
                    const uint8_t* was = before.data() + static_cast<size_t>(texel) * 4;
                    const bool differs = std::memcmp(now, was, 4) != 0;
                    auto it = certain.find(texel);
                    // A texel in either is passed over without a check of its bytes; one in
                    // neither collection must not have changed at all.
                    if (it == certain.end()) {
                        if (!either.count(texel)) {
                            EXPECT_FALSE(differs) << "texel " << texel << " is outside";
                        }
                        continue;
                    }
                    bounds.Include(static_cast<int>(texel % surface.width),
                                   static_cast<int>(texel / surface.width));
                    for (int c = 0; c < 4; ++c) {
                        // A fixed-point blend with 128 added to round. Colour 200 over 100 at
                        // weight 64 gives (12800 + 19200 + 128) >> 8 = 125, and a result one step
                        // off is accepted.
                        const int expected = (colour[c] * static_cast<int>(it->second) +
                                              was[c] * static_cast<int>(256 - it->second) + 128) >>
                                             8;
                        EXPECT_LE(std::abs(now[c] - expected), 1) << "texel " << texel << " channel " << c;
                    }
                }
                // The count may be compared with the number of certain texels even if some kept
                // their bytes, since a texel blended with nearly its own colour still counts as
                // painted.
                EXPECT_GE(painted, certain.size());
                EXPECT_LE(painted, certain.size() + either.size());
                // The dirty rectangle holds every painted texel and no more than those that may be.
                const TexelRect dirty = texture.DirtyRect();
                // Widens the bounds from the texels that must be painted to those that may be. The
                // check that the rectangle is not too large needs this wider limit.
                for (uint32_t texel : either)
                    bounds.Include(static_cast<int>(texel % surface.width),
                                   static_cast<int>(texel / surface.width));
                for (const auto& [texel, w] : certain)
                    EXPECT_TRUE(dirty.Contains(static_cast<int>(texel % surface.width),
                                               static_cast<int>(texel / surface.width)));
                TexelRect union_ = bounds;
                // If adding the dirty rectangle leaves the bounds as they were, it lies within
                // them.
                union_.Include(dirty);
                EXPECT_EQ(union_, bounds) << "the dirty rectangle reaches beyond what may be painted";
                // Every painted texel's tile is among the changed ones.
                std::vector<uint32_t> tiles;
                texture.ChangedTilesSince(revision, tiles);
                for (const auto& [texel, w] : certain) {
                    // Tiles are numbered row by row. The division and the remainder bind tighter
                    // than the shift, so texel row and column are found first and then reduced to
                    // tile row and column.
                    const uint32_t tile = static_cast<uint32_t>(
                        (texel / surface.width >> PaintTexture::TileShift) * texture.TilesWide() +
                        (texel % surface.width >> PaintTexture::TileShift));
                    EXPECT_TRUE(std::find(tiles.begin(), tiles.end(), tile) != tiles.end())
                        << "tile " << tile;
                }
                // What a stamp reads covers every point it paints.
                EXPECT_GE(brush.Reach(bake, objectToWorld).records, certain.size());
            }
            // Per surface and kernel, at least 25 of the 40 stamps must have painted something for
            // certain, so the comparison cannot pass on misses alone.
            EXPECT_GE(checked, 25);
        }
    }
}

// The wide kernels agree with the portable one: the same texels painted, the same dirty rectangle
// and tiles, channels at most a step apart (a weight within rounding of a step may round either way).
TEST_F(PaintSphereBrush, KernelsPaintTheSame) {
    EachKernel restore;
    std::vector<SphereBrush::Kernel> wideKernels = EachKernel::All();
    // Works because All() lists the portable kernel last. It is the yardstick here, so it is not
    // compared with itself.
    wideKernels.pop_back(); // the portable one
    if (wideKernels.empty()) {
        GTEST_SKIP() << "this processor has only the portable kernel";
    }
    const Surface surfaces[] = {
        {"sphere 256 x 256", MeshShapes::Sphere(0.5f, 24, 12), 256, 256},
        {"leg 128 x 128", MeshShapes::Cylinder(0.035f, 0.4f, 16), 128, 128},
        {"narrow strip 331 x 17", NarrowStrip(), 331, 17},
        // Rows 4 KB apart: the wide kernel takes its blocks in another order.
        {"narrow strip 1024 x 24", NarrowStrip(), 1024, 24},
    };
    const std::vector<MeshBake> bakes = BakeEach(surfaces);
    for (SphereBrush::Kernel wideKernel : wideKernels) {
        SCOPED_TRACE(EachKernel::Name(wideKernel));
        // Restarting the sequence gives every wide kernel the same stamps and starting colours.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f), signedUnit(-1.0f, 1.0f);
        for (size_t s = 0; s < std::size(surfaces); ++s) {
            const Surface& surface = surfaces[s];
            const MeshBake& bake = bakes[s];
            SCOPED_TRACE(surface.name);
            const SurfacePointGrid& points = bake.Points();
            size_t differing = 0, painted = 0;
            for (int stamp = 0; stamp < 30; ++stamp) {
                SCOPED_TRACE(stamp);
                const Matrix4 objectToWorld = RandomPlacement(stamp, random);
                const Vector3 onSurface =
                    points.Point(static_cast<size_t>(unit(random) * (points.Size() - 1)));
                SphereBrush brush;
                brush.center = Vector3(objectToWorld * Vector4(onSurface, 1.0f));
                brush.radius = 0.02f + 0.3f * unit(random);
                brush.color = Color(unit(random), unit(random), unit(random), unit(random));
                brush.opacity = stamp % 4 == 0 ? 1.0f : unit(random);
                brush.hardness = stamp % 5 == 0 ? 1.0f : unit(random);
                if (stamp % 2 == 0)
                    brush.sprayDirection =
                        glm::normalize(Vector3(signedUnit(random), signedUnit(random), signedUnit(random)));

                PaintTexture wide(surface.width, surface.height), portable(surface.width, surface.height);
                // Both textures get the same random byte, so one copy of the starting bytes serves
                // to tell what changed in either.
                for (size_t t = 0; t < wide.ByteSize(); ++t)
                    wide.MutableData()[t] = portable.MutableData()[t] = static_cast<uint8_t>(random() & 0xff);
                const std::vector<uint8_t> before(wide.Data(), wide.Data() + wide.ByteSize());
                wide.ClearDirty();
                portable.ClearDirty();
                // Each texture has its own revision, so each needs its own starting point for the
                // list of changed tiles.
                const uint64_t wideRevision = wide.Revision(), portableRevision = portable.Revision();
                // The choice of kernel applies to every brush, so it has to be set again right
                // before each of the two stamps.
                SphereBrush::UseKernel(wideKernel);
                const size_t widePainted = brush.Paint(wide, bake, objectToWorld);
                SphereBrush::UseKernel(SphereBrush::Kernel::Portable);
                const size_t portablePainted = brush.Paint(portable, bake, objectToWorld);
                painted += portablePainted;

                size_t changedOne = 0;
                for (size_t texel = 0; texel < wide.TexelCount(); ++texel) {
                    const uint8_t *a = wide.Data() + texel * 4, *b = portable.Data() + texel * 4,
                                  *was = before.data() + texel * 4;
                    for (int c = 0; c < 4; ++c) {
                        EXPECT_LE(std::abs(a[c] - b[c]), 1) << "texel " << texel << " channel " << c;
                    }
                    const bool aChanged = std::memcmp(a, was, 4) != 0, bChanged = std::memcmp(b, was, 4) != 0;
                    // Counts a texel that changed under one kernel and not under the other, as
                    // happens at the rim or where a weight rounds to zero.
                    changedOne += aChanged != bChanged ? 1 : 0;
                }
                EXPECT_LE(changedOne, 2u);
                differing += changedOne;
                // With unequal counts a single rim texel may stretch the rectangle or touch
                // another tile, so those are compared only when the counts agree. Otherwise the
                // counts may be at most two apart.
                if (widePainted == portablePainted) {
                    EXPECT_EQ(wide.DirtyRect(), portable.DirtyRect());
                    std::vector<uint32_t> wideTiles, portableTiles;
                    wide.ChangedTilesSince(wideRevision, wideTiles);
                    portable.ChangedTilesSince(portableRevision, portableTiles);
                    EXPECT_EQ(wideTiles, portableTiles);
                } else {
                    EXPECT_LE(std::max(widePainted, portablePainted) - std::min(widePainted, portablePainted),
                              2u);
                }
            }
            EXPECT_GT(painted, 1000u);
            // A stricter limit over all 30 stamps than two per stamp would give: with 5000 texels
            // painted, 5000 / 1000 + 2 = 7 may differ, not 60.
            EXPECT_LE(differing, painted / 1000 + 2);
        }
    }
}

// Every kernel is the one body over its own vectors, running the same float operations in the same
// order; those that fuse multiply-adds (AVX-512, AVX2) paint the same bytes as each other, count the
// same texels and report the same rectangle and tiles, and so do those that do not (SIMD128,
// portable). KernelsPaintTheSame bounds how far the two kinds differ.
TEST_F(PaintSphereBrush, KernelsThatRoundAlikePaintTheSameBytes) {
    EachKernel restore;
    std::vector<SphereBrush::Kernel> kernels = EachKernel::All();
    kernels.pop_back(); // the portable one, the only one of its kind on x86
    // A processor with one wide kernel has nothing left to compare once the portable one is gone,
    // so the test is skipped rather than passed.
    if (kernels.size() < 2) {
        GTEST_SKIP() << "this processor has no two kernels that round alike";
    }
    const Surface surfaces[] = {
        {"sphere 256 x 256", MeshShapes::Sphere(0.5f, 24, 12), 256, 256},
        {"narrow strip 331 x 17", NarrowStrip(), 331, 17},
        {"narrow strip 1024 x 24", NarrowStrip(), 1024, 24},
    };
    const std::vector<MeshBake> bakes = BakeEach(surfaces);
    // One seed for the whole test is enough here: the kernel loop is the innermost, so each stamp
    // is drawn once and then painted by every kernel.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), signedUnit(-1.0f, 1.0f);
    for (size_t s = 0; s < std::size(surfaces); ++s) {
        SCOPED_TRACE(surfaces[s].name);
        const MeshBake& bake = bakes[s];
        for (int stamp = 0; stamp < 30; ++stamp) {
            SCOPED_TRACE(stamp);
            const Matrix4 objectToWorld = stamp % 3 == 0 ? Matrix4(1.0f) : RandomPlacement(stamp, random);
            SphereBrush brush;
            const Vector3 onSurface = bake.Points().Point(static_cast<size_t>(unit(random) * (bake.Points().Size() - 1)));
            brush.center = Vector3(objectToWorld * Vector4(onSurface, 1.0f));
            brush.radius = 0.02f + 0.3f * unit(random);
            brush.color = Color(unit(random), unit(random), unit(random), unit(random));
            brush.opacity = stamp % 4 == 0 ? 1.0f : unit(random);
            brush.hardness = stamp % 5 == 0 ? 1.0f : unit(random);
            if (stamp % 2 == 0)
                brush.sprayDirection =
                    glm::normalize(Vector3(signedUnit(random), signedUnit(random), signedUnit(random)));
            PaintTexture start(surfaces[s].width, surfaces[s].height);
            for (size_t t = 0; t < start.ByteSize(); ++t)
                start.MutableData()[t] = static_cast<uint8_t>(random() & 0xff);

            std::vector<uint8_t> firstBytes;
            size_t firstPainted = 0;
            TexelRect firstRect{};
            std::vector<uint32_t> firstTiles;
            for (SphereBrush::Kernel kernel : kernels) {
                SCOPED_TRACE(EachKernel::Name(kernel));
                // Every kernel paints its own copy of the same starting texture; painting one
                // after another on a shared texture would blend the stamps together.
                PaintTexture texture = start;
                texture.ClearDirty();
                const uint64_t revision = texture.Revision();
                SphereBrush::UseKernel(kernel);
                const size_t painted = brush.Paint(texture, bake, objectToWorld);
                std::vector<uint32_t> tiles;
                texture.ChangedTilesSince(revision, tiles);
                const std::vector<uint8_t> bytes(texture.Data(), texture.Data() + texture.ByteSize());
                // The first kernel's results become the reference for the others, so nothing is
                // checked in this round.
                if (kernel == kernels.front()) {
                    firstBytes = bytes, firstPainted = painted, firstRect = texture.DirtyRect(), firstTiles = tiles;
                    continue;
                }
                EXPECT_EQ(painted, firstPainted);
                // Compared as a plain truth value so that a failure does not print both textures
                // byte by byte. No tolerance is allowed, unlike between kernels that round
                // differently.
                EXPECT_TRUE(bytes == firstBytes);
                EXPECT_EQ(texture.DirtyRect(), firstRect);
                EXPECT_EQ(tiles, firstTiles);
            }
        }
    }
}
