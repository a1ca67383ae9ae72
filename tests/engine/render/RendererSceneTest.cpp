/*
 * Draws small 3D scenes into the fixture's offscreen target and checks them by pixel colour and by
 * the renderer's counters. A test builds a camera and shapes, Draw() steps the runtime once and
 * returns the picture, and Project turns a world point into the pixel to sample. The counters
 * describe the latest frame, so they are read before the next Draw(). Tests of light or shadow
 * change the fixture's settings first, and RenderPaint adds a floor with a paintable texture. The
 * last fixture works without a drawing context and checks that stepping the game still works.
 */
#include "RenderFixture.h"

#include "engine/data/Assets.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/GpuMeshCache.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/ShadowCaster.h"
#include "support/ContentFolder.h"

#include <cmath>
#include <set>

using namespace Engine;
using namespace RenderTests;

namespace {

using RenderScene = RenderTest;

constexpr Color Red{0.8f, 0.1f, 0.1f, 1.0f};

TEST_F(RenderScene, BoxShowsItsColourAtItsProjectedCentreAndBackgroundElsewhere) {
    Camera* camera = MakeCamera({0, 0, -5});
    // Off centre, so a projection that ignored the position or the aspect would miss it.
    MakeShape("Box", MeshShapeDesc::Box({1, 1, 1}), Red, {0.5f, 1.0f, 0.0f});
    PixelBuffer pixels = Draw();

    // The sample point is on the front face at z = -0.5, not at the box's centre: perspective puts
    // the two at different pixels, as they are 4.5 and 5 units from the camera.
    Vector2 centre = Project(*camera, {0.5f, 1.0f, -0.5f});
    EXPECT_TRUE(Near(pixels.At(static_cast<int>(centre.x), static_cast<int>(centre.y)), Bytes(Red)))
        << Show(pixels.At(static_cast<int>(centre.x), static_cast<int>(centre.y)));
    // Just beyond the box's front face edges on each side, and the mirrored spot, is background.
    for (Vector3 outside :
         {Vector3(1.12f, 1.0f, -0.5f), Vector3(0.5f, 1.62f, -0.5f), Vector3(-0.12f, 1.0f, -0.5f),
          Vector3(0.5f, 0.38f, -0.5f), Vector3(-0.5f, -1.0f, -0.5f)}) {
        // The front face spans x 0 to 1 and y 0.5 to 1.5, so the first four points lie 0.12
        // outside one edge each: a box drawn slightly too large would reach them.
        Vector2 at = Project(*camera, outside);
        EXPECT_TRUE(Near(pixels.At(static_cast<int>(at.x), static_cast<int>(at.y)), Bytes(Background)))
            << "at " << at.x << ", " << at.y << ": "
            << Show(pixels.At(static_cast<int>(at.x), static_cast<int>(at.y)));
        // Makes sure the sample was inside the target, so that a background colour there means
        // something.
        EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x < Width && at.y < Height);
    }
    EXPECT_EQ(platform->GetRenderer().Stats().meshDraws, 1);
}

TEST_F(RenderScene, LightingIsAmbientPlusDirectionalByTheAngleOfIncidence) {
    // A plane facing up, seen from above: its shade follows the light's angle to the normal. Light
    // adds up in linear space: colours are squared going in and the sum's root is written.
    MakeCamera({0, 5, 0}, {0, 0, 0}, {0, 0, 1});
    MakeShape("Floor", MeshShapeDesc::Plane({4, 4}), Color(0.5f, 0.8f, 1.0f, 1.0f));
    Settings().ambientColor = Color(0.2f, 0.2f, 0.2f, 1.0f);
    Settings().lightColor = Color(0.6f, 0.6f, 0.6f, 1.0f);
    struct Case {
        Vector3 direction;
        float facing; // cosine between the normal and the way to the light
    };
    // A direction is the way the light travels, so straight down meets the floor's upward normal
    // with a cosine of 1. The vectors need not have unit length: (0, -1, -1.732) is 2 long and
    // gives 1 / 2. Light from below counts as 0, not as a negative amount, and leaves the ambient
    // part alone.
    const Case cases[] = {{{0, -1, 0}, 1.0f},
                          {{1, -1, 0}, std::sqrt(0.5f)},
                          {{0, -1, -std::sqrt(3.0f)}, 0.5f},
                          {{0, 1, 0}, 0.0f}};
    for (const Case& c : cases) {
        Settings().lightDirection = c.direction;
        PixelBuffer pixels = Draw();
        // For facing 0.5 the sum is 0.2 + 0.6 * 0.5 = 0.5 and its root 0.707, so the red of 0.5 is
        // drawn as 0.354, or byte 90.
        float shade = std::sqrt(0.2f + 0.6f * c.facing);
        EXPECT_TRUE(Near(pixels.At(Width / 2, Height / 2), Bytes(Color(0.5f * shade, 0.8f * shade, shade))))
            << "facing " << c.facing << ": " << Show(pixels.At(Width / 2, Height / 2));
    }
}

TEST_F(RenderScene, ASceneLightingReplacesTheBackgroundAndLightWhileItIsEnabled) {
    MakeCamera({0, 5, 0}, {0, 0, 0}, {0, 0, 1});
    MakeShape("Floor", MeshShapeDesc::Plane({2, 2}), Color(1.0f, 1.0f, 1.0f, 1.0f));
    // The component sits on an object of its own, with no link to the floor or the camera: being
    // in the scene is enough for it to take effect.
    auto* lighting = SceneObject::Create("Room")->AddComponent<SceneLighting>();
    lighting->background = Color(0.1f, 0.3f, 0.2f, 1.0f);
    lighting->lightDirection = {0, -1, 0};
    lighting->lightColor = Color(0.5f, 0.4f, 0.3f, 1.0f);
    lighting->ambientColor = Color(0.1f, 0.1f, 0.1f, 1.0f);
    PixelBuffer lit = Draw();
    // The light falls straight down on a white floor, so each channel is the root of ambient plus
    // light: red is 0.1 + 0.5 = 0.6, green 0.5 and blue 0.4.
    EXPECT_TRUE(Near(lit.At(Width / 2, Height / 2),
                     Bytes(Color(std::sqrt(0.6f), std::sqrt(0.5f), std::sqrt(0.4f)))))
        << Show(lit.At(Width / 2, Height / 2));
    // A pixel in the corner lies outside the small floor and shows the background alone.
    EXPECT_TRUE(Near(lit.At(2, 2), Bytes(lighting->background))) << Show(lit.At(2, 2));
    // Disabled, the renderer's own settings stand again.
    lighting->SetEnabled(false);
    PixelBuffer plain = Draw();
    EXPECT_TRUE(Near(plain.At(2, 2), Bytes(Background))) << Show(plain.At(2, 2));
}

TEST_F(RenderScene, TheFirstEnabledSceneLightingInTheScenesOrderLightsIt) {
    auto* first = SceneObject::Create("First")->AddComponent<SceneLighting>();
    auto* second = SceneObject::Create("Second")->AddComponent<SceneLighting>();
    const Scene& scene = runtime->ActiveScene();
    EXPECT_EQ(SceneLighting::Of(scene), first);
    first->SetEnabled(false);
    EXPECT_EQ(SceneLighting::Of(scene), second);
    // This component stays enabled, but its object is inactive, and that rules it out as well;
    // with no candidate left the result is null.
    second->GetSceneObject().SetActive(false);
    EXPECT_EQ(SceneLighting::Of(scene), nullptr);
    // Enabled again after the second: the scene's order, not the order of enabling, decides.
    second->GetSceneObject().SetActive(true);
    first->SetEnabled(true);
    EXPECT_EQ(SceneLighting::Of(scene), first);
}

TEST_F(RenderScene, NearerSurfacesHideFartherOnesAndBackFacesAreNotDrawn) {
    MakeCamera({0, 0, -5});
    MakeShape("Far", MeshShapeDesc::Box({2, 2, 0.2f}), Color(0, 0, 1, 1), {0, 0, 1});
    MakeShape("Near", MeshShapeDesc::Box({1, 1, 0.2f}), Color(0, 1, 0, 1), {0, 0, 0});
    // A plane facing away from the camera (its normal is +Y; the camera looks from -Z, level): seen
    // edge-on it leaves nothing; tilted away it is culled.
    MeshRenderer* away = MakeShape("Away", MeshShapeDesc::Plane({1, 1}), Color(1, 1, 0, 1), {0, 2, 0});
    away->GetTransform().SetEulerAngles({90, 0, 0}); // normal turned to +Z, away from the camera
    PixelBuffer pixels = Draw();
    EXPECT_TRUE(Near(pixels.At(Width / 2, Height / 2), Bytes(Color(0, 1, 0, 1))));
    Camera* camera = Camera::Main();
    // This point is on the far box's front face, at z = 1 - 0.1 = 0.9. Seen from z = -5, the near
    // box covers that face out to about 0.5 * 5.9 / 4.9 = 0.6 from the centre, so at 0.8 the far
    // box must show.
    Vector2 rim = Project(*camera, {0.8f, 0.8f, 0.9f});
    EXPECT_TRUE(Near(pixels.At(static_cast<int>(rim.x), static_cast<int>(rim.y)), Bytes(Color(0, 0, 1, 1))));
    // The middle of the turned plane: were its back face drawn, this pixel would be yellow.
    Vector2 culled = Project(*camera, {0, 2, 0});
    EXPECT_TRUE(Near(pixels.At(static_cast<int>(culled.x), static_cast<int>(culled.y)), Bytes(Background)));
}

TEST_F(RenderScene, OnlyActiveEnabledRenderersWithAMeshFilterAreDrawn) {
    MakeCamera({0, 0, -5});
    MeshRenderer* disabled = MakeShape("Disabled", MeshShapeDesc::Box({1, 1, 1}), Red, {-1, 0, 0});
    disabled->SetEnabled(false);
    MeshRenderer* inactive = MakeShape("Inactive", MeshShapeDesc::Box({1, 1, 1}), Red, {1, 0, 0});
    inactive->GetSceneObject().SetActive(false);
    SceneObject* bare = SceneObject::Create("NoFilter");
    bare->AddComponent<MeshRenderer>();
    MakeShape("Shown", MeshShapeDesc::Box({1, 1, 1}), Red, {0, 2, 0});
    Draw();
    // Four objects carry a renderer, and three drop out for different reasons: a disabled
    // component, an inactive object and a missing mesh filter.
    EXPECT_EQ(platform->GetRenderer().Stats().meshDraws, 1);
}

TEST_F(RenderScene, ObjectsSharingAShapeShareOneGpuMesh) {
    MakeCamera({0, 0, -8});
    for (int i = 0; i < 4; ++i)
        MakeShape("Box", MeshShapeDesc::Box({0.5f, 0.5f, 0.5f}), Red, {i - 1.5f, 0, 0});
    MakeShape("Ball", MeshShapeDesc::Sphere(0.3f), Red, {0, 2, 0});
    Draw();
    // Five objects use two different shapes, so two meshes are uploaded. The counter covers one
    // frame: the next Draw() finds both in the cache and uploads none, while the cache still holds
    // 2.
    EXPECT_EQ(platform->GetRenderer().Stats().meshUploads, 2);
    Draw();
    EXPECT_EQ(platform->GetRenderer().Stats().meshUploads, 0);
    EXPECT_EQ(platform->GetRenderer().Meshes().Count(), 2u);
}

TEST_F(RenderScene, MirroredObjectsStillShowTheirOutsideFaces) {
    Camera* camera = MakeCamera({0, 0, -5});
    MeshRenderer* box = MakeShape("Box", MeshShapeDesc::Box({1, 1, 1}), Red);
    // A negative scale on one axis reverses the winding of the triangles. Unless the renderer
    // allows for that, culling would remove the outside faces and leave the inside ones.
    box->GetTransform().SetLocalScale({-1, 1, 1});
    PixelBuffer pixels = Draw();
    Vector2 centre = Project(*camera, {0, 0, -0.5f});
    EXPECT_TRUE(Near(pixels.At(static_cast<int>(centre.x), static_cast<int>(centre.y)), Bytes(Red)));
}

TEST_F(RenderScene, MaterialTextureIsSampledTheRightWayUp) {
    EngineTests::ContentFolder content;
    // Bottom half (v < 0.5) red, top half green.
    PixelBuffer picture(8, 8);
    // Row 0 is the bottom row here, so a flip on the way through the PNG file or the upload would
    // swap the two colours.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            picture.Set(x, y,
                        y < 4 ? std::array<uint8_t, 4>{255, 0, 0, 255}
                              : std::array<uint8_t, 4>{0, 255, 0, 255});
    std::filesystem::create_directories(content.Root() + "/Textures");
    ASSERT_TRUE(picture.WritePng(content.Root() + "/Textures/Halves.png"));

    // Seen from above with +Z up the screen: a plane's V runs along Z, so green is at the top.
    MakeCamera({0, 5, 0}, {0, 0, 0}, {0, 0, 1});
    MeshRenderer* floor = MakeShape("Floor", MeshShapeDesc::Plane({2, 2}), Color::White());
    floor->MaterialAt(0)->texture = "Textures/Halves.png";
    PixelBuffer pixels = Draw();
    Camera* camera = Camera::Main();
    // The plane is 2 long, so z = 0.5 is v = 0.75, in the green half, and z = -0.5 is v = 0.25, in
    // the red half.
    Vector2 far = Project(*camera, {0, 0, 0.5f}), near = Project(*camera, {0, 0, -0.5f});
    // Target pixels count upwards too, so the point farther along +Z has the larger y.
    EXPECT_GT(far.y, near.y);
    EXPECT_TRUE(Near(pixels.At(static_cast<int>(far.x), static_cast<int>(far.y)), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(pixels.At(static_cast<int>(near.x), static_cast<int>(near.y)), {255, 0, 0, 255}));
    EXPECT_EQ(platform->GetRenderer().Stats().fileTextureUploads, 1);
}

TEST_F(RenderScene, MissingTextureFileIsLoggedOnceAndDrawsTheColour) {
    EngineTests::ContentFolder content;
    MakeCamera({0, 0, -5});
    MeshRenderer* box = MakeShape("Box", MeshShapeDesc::Box({1, 1, 1}), Red);
    box->MaterialAt(0)->texture = "Textures/Nowhere.png";
    PixelBuffer pixels = Draw();
    // The second frame meets the same missing file again; a message logged per frame would bring
    // the count below to 2.
    Draw();
    EXPECT_TRUE(Near(pixels.At(Width / 2, Height / 2), Bytes(Red)));
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
    EXPECT_TRUE(Log::Contains("Nowhere.png"));
}

// Adds a white 2 x 2 floor seen from straight above, with a 64 x 64 paint texture on it, so one
// world unit covers 32 texels. Tests paint through paintable->Texture() and look for the result in
// the next Draw().
class RenderPaint : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function alone, so this one must check
        // for itself before it builds a scene.
        if (IsSkipped()) return;
        MakeCamera({0, 5, 0}, {0, 0, 0}, {0, 0, 1});
        floor = MakeShape("Floor", MeshShapeDesc::Plane({2, 2}), Color::White());
        paintable = floor->GetSceneObject().AddComponent<PaintableTexture>();
        // The size is set before a test asks for the texture or draws; the upload counts below
        // rely on 64 x 64.
        paintable->width = 64;
        paintable->height = 64;
    }
    // The painted texel region [x0, x1) x [y0, y1) of the plane, in world space on its surface.
    Vector3 TexelCentre(float u, float v) const { return {(u - 0.5f) * 2.0f, 0.0f, (v - 0.5f) * 2.0f}; }

    // Both pointers refer to components that belong to the scene's objects, not to the fixture,
    // and they stay null when the test is skipped.
    MeshRenderer* floor = nullptr;
    PaintableTexture* paintable = nullptr;
};

TEST_F(RenderPaint, PaintedRegionShowsAfterTheNextFrameThroughAPartialUpload) {
    PixelBuffer before = Draw();
    EXPECT_EQ(platform->GetRenderer().Stats().paintTexelsUploaded, 64u * 64u); // first use: the whole texture
    PaintTexture& texture = paintable->Texture();
    // A 16 x 8 block in the upper-right quarter of the texture.
    for (int y = 40; y < 48; ++y)
        for (int x = 44; x < 60; ++x)
            texture.SetPixel(x, y, Color::Red());
    PixelBuffer after = Draw();
    // The dirty rectangle runs from x 44 to 59 and y 40 to 47, so 128 texels are sent instead of
    // 4096.
    EXPECT_EQ(platform->GetRenderer().Stats().paintTexelsUploaded, 16u * 8u);
    // Drawing consumes the rectangle; if it stayed dirty, the same block would be sent again in
    // later frames.
    EXPECT_FALSE(texture.IsDirty());

    Camera* camera = Camera::Main();
    // Texel (52, 44) is the middle of the painted block and lies at x = 0.625, z = 0.375 on the
    // floor. The second sample is in the same row but left of the block, so it must stay white.
    Vector2 painted = Project(*camera, TexelCentre(52.0f / 64.0f, 44.0f / 64.0f));
    Vector2 clean = Project(*camera, TexelCentre(20.0f / 64.0f, 44.0f / 64.0f));
    auto at = [](const PixelBuffer& p, Vector2 v) {
        return p.At(static_cast<int>(v.x), static_cast<int>(v.y));
    };
    EXPECT_TRUE(Near(at(before, painted), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(at(after, painted), {255, 0, 0, 255})) << Show(at(after, painted));
    EXPECT_TRUE(Near(at(after, clean), {255, 255, 255, 255}));

    Draw();
    EXPECT_EQ(platform->GetRenderer().Stats().paintTexelsUploaded, 0u)
        << "an unchanged texture is not sent again";
}

TEST_F(RenderPaint, PaintableTextureReplacesTheMaterialTextureOnlyWhileEnabled) {
    floor->MaterialAt(0)->color = Color(0.5f, 0.5f, 1.0f, 1.0f);
    paintable->Texture().Fill(Color(1.0f, 0.5f, 0.0f, 1.0f));
    PixelBuffer tinted = Draw();
    // Paint and material colour are multiplied channel by channel: 0.5 * 1, 0.5 * 0.5 and 1 * 0.
    EXPECT_TRUE(Near(tinted.At(Width / 2, Height / 2), Bytes(Color(0.5f, 0.25f, 0.0f))));
    // The paint stays in the texture, but a disabled component no longer supplies it, which leaves
    // the bare material colour.
    paintable->SetEnabled(false);
    PixelBuffer plain = Draw();
    EXPECT_TRUE(Near(plain.At(Width / 2, Height / 2), Bytes(Color(0.5f, 0.5f, 1.0f))));
}

TEST_F(RenderPaint, TextureChangedBehindTheDirtyRectangleIsSentWhole) {
    // Gets the first full upload out of the way, so that the count at the end comes from the later
    // change alone.
    Draw();
    // A reader that clears the rectangle (it should not) must not leave the GPU copy stale.
    paintable->Texture().SetPixel(3, 3, Color::Red());
    // The pixel has changed but no rectangle describes it any more. The renderer has to notice the
    // change in another way and, not knowing where it is, sends all 4096 texels.
    paintable->Texture().ClearDirty();
    Draw();
    EXPECT_EQ(platform->GetRenderer().Stats().paintTexelsUploaded, 64u * 64u);
}

TEST_F(RenderScene, ParticlesAreCameraFacingQuadsInTheirColours) {
    Camera* camera = MakeCamera({0, 0, -5});
    SceneObject* emitter = SceneObject::Create("Sparks");
    emitter->GetTransform().SetPosition({1, 1, 0});
    auto* system = emitter->AddComponent<ParticleSystem>();
    system->playOnAwake = false;
    // With no speed and no radius the single particle stays exactly at the emitter, so its pixel
    // can be worked out from (1, 1, 0).
    system->startSpeed = 0.0f;
    system->radius = 0.0f;
    system->startSize = 0.5f;
    system->startColor = Color(0.1f, 0.9f, 0.3f, 1.0f);
    system->Emit(1);
    // Turn the camera: a quad that did not face it would be seen edge-on and vanish.
    camera->GetTransform().SetPosition({-4, 1, 0});
    camera->GetTransform().LookAt({1, 1, 0});
    PixelBuffer pixels = Draw();
    Vector2 at = Project(*camera, {1, 1, 0});
    EXPECT_TRUE(Near(pixels.At(static_cast<int>(at.x), static_cast<int>(at.y)), Bytes(system->startColor)));
    // The camera now looks along +X, so z runs across the screen. The quad reaches 0.25 from its
    // centre, and 0.4 is past its edge.
    Vector2 beside = Project(*camera, {1, 1, 0.4f});
    EXPECT_TRUE(Near(pixels.At(static_cast<int>(beside.x), static_cast<int>(beside.y)), Bytes(Background)));
    EXPECT_EQ(platform->GetRenderer().Stats().particleQuads, 1);
}

TEST_F(RenderScene, WithoutACameraTheBackgroundIsDrawnAndAWarningLoggedOnce) {
    MakeShape("Box", MeshShapeDesc::Box({1, 1, 1}), Red);
    PixelBuffer pixels = Draw();
    // A second frame without a camera must not add a second warning.
    Draw();
    EXPECT_TRUE(Near(pixels.At(Width / 2, Height / 2), Bytes(Background)));
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
}

} // namespace

namespace {

using RenderWithoutContext = EngineTests::RuntimeTest;

TEST_F(RenderWithoutContext, APlatformThatDidNotStartStepsTheGameWithoutDrawing) {
    HeadlessPlatform platform; // never started: as on a machine without EGL
    SceneObject::Create("Camera")->AddComponent<Camera>();
    platform.Step(*runtime, 0.02);
    // The game's clock moves on even though nothing can be drawn.
    EXPECT_EQ(runtime->GetClock().frame, 1);
    EXPECT_FALSE(platform.IsDrawing());
    EXPECT_TRUE(platform.ReadPixels().IsEmpty());
    EXPECT_FALSE(platform.WriteScreenshot("/tmp/never-written.png"));
    // The whole sequence of calls above leaves a single error in the log.
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);

    Renderer renderer; // and a renderer that was never initialised draws nothing
    renderer.Render(RenderTarget{0, 540, 960});
    EXPECT_EQ(renderer.Stats().meshDraws, 0);
}

} // namespace

TEST_F(RenderPaint, BareWoodShowsWhereThePaintTextureIsWhiteAndPaintCoversIt) {
    Material* wood = floor->MaterialAt(0).Get();
    wood->grain = 0.5f;
    wood->bareColor = Color(0.8f, 0.6f, 0.4f, 1.0f);
    PaintTexture& texture = paintable->Texture();
    // Paints the right half, u from 0.5 up, and leaves the left half white, which counts as bare
    // wood.
    for (int y = 0; y < 64; ++y)
        for (int x = 32; x < 64; ++x)
            texture.SetPixel(x, y, Color::Blue());
    PixelBuffer pixels = Draw();
    Camera* camera = Camera::Main();
    auto at = [&](float u, float v) {
        Vector2 p = Project(*camera, TexelCentre(u, v));
        return pixels.At(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // Painted: the paint's own colour, no grain through it.
    for (float v : {0.2f, 0.5f, 0.8f})
        EXPECT_TRUE(Near(at(0.75f, v), {0, 0, 255, 255})) << Show(at(0.75f, v));
    // Bare: the wood's colour, darkened by at most the grain's strength, and not one flat colour.
    std::set<int> reds;
    // Takes 24 samples with u from 0.05 to about 0.43, all in the bare half, while v steps through
    // five rows from 0.1 to 0.74, so the points are spread both along and across the board.
    for (int k = 0; k < 24; ++k) {
        auto texel = at(0.05f + 0.4f * static_cast<float>(k) / 24.0f, 0.1f + 0.8f * static_cast<float>(k % 5) / 5.0f);
        EXPECT_LE(texel[0], 0.8f * 255 + 2);
        // The grain darkens in linear space, so a strength of 0.5 scales the written colour by no
        // less than the root of 0.5. Red stays between about 144 and 204, with 2 to spare for
        // rounding.
        EXPECT_GE(texel[0], 0.8f * std::sqrt(0.5f) * 255 - 2);
        // Bare wood is 0.8, 0.6, 0.4, and the grain must keep that order: it changes the
        // brightness, not the hue.
        EXPECT_GT(texel[0], texel[1]);
        EXPECT_GT(texel[1], texel[2]);
        reds.insert(texel[0]);
    }
    EXPECT_GE(reds.size(), 4u) << "the grain varies over the board";
    // The wood is shading only: the texture the paint counters read is as painted.
    EXPECT_EQ(texture.GetPixel(5, 5), Color::White());
}

TEST_F(RenderScene, ShadowCastersDarkenTheFloorAlongTheLightOncePerPixel) {
    MakeCamera({0, 5, 0}, {0, 0, 0}, {0, 0, 1});
    MakeShape("Floor", MeshShapeDesc::Plane({4, 4}), Color::White());
    Settings().lightDirection = {1, -1, 0}; // a point h above the floor falls h further along +x
    Settings().shadowStrength = 0.45f;
    SceneObject* stool = SceneObject::Create("Stool");
    auto* caster = stool->AddComponent<ShadowCaster>();
    caster->blob = false;
    // Two parts at the same height whose shadows overlap around x = 0.7, z = 0.
    for (float z : {-0.05f, 0.05f}) {
        // Each box spans heights 0.5 to 0.7, so its shadow runs from x = -0.1 + 0.5 = 0.4 to 0.1 +
        // 0.7 = 0.8. In z the two shadows cover -0.15 to 0.05 and -0.05 to 0.15, overlapping
        // between -0.05 and 0.05.
        MeshRenderer* part = MakeShape("Part", MeshShapeDesc::Box({0.2f, 0.2f, 0.2f}), Color::White(), {0, 0.6f, z});
        // Being below the stool in the hierarchy is what makes a part cast: the loose box has the
        // same shape and height but no caster above it.
        part->GetTransform().SetParent(&stool->GetTransform());
    }
    MeshRenderer* loose = MakeShape("Loose", MeshShapeDesc::Box({0.2f, 0.2f, 0.2f}), Color::White(), {-1.2f, 0.6f, 0});
    Camera* camera = Camera::Main();
    // Reads the red channel only, which is enough as floor and shadow are grey; 255 means
    // unshaded.
    auto shadeAt = [&](const PixelBuffer& pixels, Vector3 world) {
        Vector2 p = Project(*camera, world);
        return static_cast<int>(pixels.At(static_cast<int>(p.x), static_cast<int>(p.y))[0]);
    };
    PixelBuffer pixels = Draw();
    // alpha = 0.75 * strength * (1 - height of the part's bottom / 1.6 m)
    int expected = static_cast<int>(std::lround(255.0f * (1.0f - 0.75f * 0.45f * (1.0f - 0.5f / 1.6f))));
    // The alpha is 0.75 * 0.45 * 0.6875 = 0.232, which gives 196. Blending both shadows here would
    // darken the pixel twice, to about 150, so this shows that a pixel is darkened once.
    EXPECT_NEAR(shadeAt(pixels, {0.7f, 0, 0}), expected, 2) << "where both parts' shadows fall";
    EXPECT_NEAR(shadeAt(pixels, {0.7f, 0, -0.12f}), expected, 2) << "where one part's shadow falls";
    EXPECT_NEAR(shadeAt(pixels, {0.5f, 0, 0}), expected, 2) << "the shadow of the parts' sides";
    EXPECT_EQ(shadeAt(pixels, {0.7f, 0, 0.5f}), 255) << "beside the shadow";
    // The loose box's shadow would cover x from -0.8 to -0.4, so this point is in the middle of
    // where it would fall.
    EXPECT_EQ(shadeAt(pixels, {-0.6f, 0, 0}), 255) << "no caster above the loose box: no shadow";
    EXPECT_GT(platform->GetRenderer().Stats().shadowDraws, 0);
    (void)loose;

    Settings().shadowStrength = 0.0f;
    EXPECT_EQ(shadeAt(Draw(), {0.7f, 0, 0}), 255);
    // At zero strength the shadow pass is left out altogether, not drawn with an alpha of 0.
    EXPECT_EQ(platform->GetRenderer().Stats().shadowDraws, 0);
}
