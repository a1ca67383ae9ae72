// What a frame sends to the GPU, counted through the renderer's stats: work that changes no
// pixel must not be drawn, and the counts the benchmarks report must be the drawn ones.
#include "RenderFixture.h"

#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Text.h"

using namespace Engine;
using namespace RenderTests;

namespace {

class RenderFrameCost : public RenderTest {};

constexpr Color Blue{0.1f, 0.2f, 0.9f, 1.0f};

TEST_F(RenderFrameCost, GraphicsOfAlphaZeroAreNotDrawnAndLeaveThePictureAlone) {
    struct Case {
        const char* name;
        float alpha;
        bool text;
        bool outline; // an opaque outline, which still takes the graphic's alpha
        bool drawn;
    };
    const Case cases[] = {
        {"clear image", 0.0f, false, false, false},
        {"clear image with an opaque outline", 0.0f, false, true, false},
        {"clear text", 0.0f, true, false, false},
        {"faint image", 0.02f, false, false, true},
        {"faint text", 0.02f, true, false, true},
    };
    SceneObject* canvas = MakeCanvas();
    auto* under = MakeElement("Under", canvas, {100, 100}, {200, 200})->AddComponent<Image>();
    under->color = Blue;
    Draw();
    const RenderStats& stats = platform->GetRenderer().Stats();
    const int base = stats.uiTriangles;
    ASSERT_GT(base, 0);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A full-screen touch area over the blue square, as the game's drag areas are.
        SceneObject* cover = MakeElement("Cover", canvas, {0, 0}, {1080, 1920});
        Color color(1.0f, 1.0f, 1.0f, c.alpha);
        if (c.text) {
            auto* text = cover->AddComponent<Text>();
            text->text = "Drag to paint";
            text->fontSize = 64;
            text->color = color;
        } else {
            cover->AddComponent<Image>()->color = color;
        }
        if (c.outline) {
            auto* outline = cover->AddComponent<Outline>();
            outline->effectColor = Color(1, 0, 0, 1);
            outline->effectDistance = {8, -8};
        }
        PixelBuffer pixels = Draw();
        if (c.drawn) {
            EXPECT_GT(stats.uiTriangles, base);
        } else {
            EXPECT_EQ(stats.uiTriangles, base);
            EXPECT_TRUE(Near(ReferencePixel(pixels, {200, 200}), Bytes(Blue)));
            EXPECT_TRUE(Near(ReferencePixel(pixels, {600, 900}), Bytes(Background)));
        }
        Object::Destroy(cover); // gone at the end of the next step, before its picture
    }
}

TEST_F(RenderFrameCost, MeshTrianglesCountWhatIsDrawnOnly) {
    MakeCamera({0, 0, -8});
    MeshRenderer* box = MakeShape("Box", MeshShapeDesc::Box({1, 1, 1}), Blue, {-1, 0, 0});
    MeshRenderer* ball = MakeShape("Ball", MeshShapeDesc::Sphere(0.5f), Blue, {1, 0, 0});
    size_t boxTriangles = box->GetComponent<MeshFilter>()->GetMesh()->TriangleCount();
    size_t ballTriangles = ball->GetComponent<MeshFilter>()->GetMesh()->TriangleCount();
    Draw();
    const RenderStats& stats = platform->GetRenderer().Stats();
    EXPECT_EQ(stats.meshTriangles, boxTriangles + ballTriangles);
    ball->GetSceneObject().SetActive(false);
    Draw();
    EXPECT_EQ(stats.meshTriangles, boxTriangles)
        << "per frame, not accumulated, and hidden meshes do not count";
}

} // namespace
