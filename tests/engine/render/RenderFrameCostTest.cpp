// What a frame sends to the GPU, counted through the renderer's stats: work that changes no
// pixel must not be drawn, and the counts the benchmarks report must be the drawn ones.
#include "RenderFixture.h"

#include "engine/ui/CanvasGroup.h"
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

TEST_F(RenderFrameCost, AGraphicWhollyUnderALaterOpaqueRectangleIsLeftOutAndThePictureStays) {
    struct Case {
        const char* name;
        Vector2 min, size; // the top element, in reference pixels
        float alpha;
        Image::FillMethod fill;
        float groupAlpha; // of a canvas group around the top element
        bool hides;
    };
    const Case cases[] = {
        {"opaque rectangle over it", {50, 50}, {300, 300}, 1.0f, Image::FillMethod::None, 1.0f, true},
        {"exactly its size", {100, 100}, {200, 200}, 1.0f, Image::FillMethod::None, 1.0f, true},
        {"translucent", {50, 50}, {300, 300}, 0.99f, Image::FillMethod::None, 1.0f, false},
        {"faded by its group", {50, 50}, {300, 300}, 1.0f, Image::FillMethod::None, 0.5f, false},
        {"partly filled", {50, 50}, {300, 300}, 1.0f, Image::FillMethod::Radial360, 1.0f, false},
        {"not over all of it", {120, 50}, {300, 300}, 1.0f, Image::FillMethod::None, 1.0f, false},
    };
    constexpr Color Red{0.9f, 0.1f, 0.1f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* canvas = MakeCanvas();
        auto* under = MakeElement("Under", canvas, {100, 100}, {200, 200})->AddComponent<Image>();
        under->color = Blue;
        SceneObject* group = MakeElement("Group", canvas, {0, 0}, {1080, 1920});
        group->AddComponent<CanvasGroup>()->alpha = c.groupAlpha;
        auto* top = MakeElement("Top", group, c.min, c.size)->AddComponent<Image>();
        top->color = Color(Red.r, Red.g, Red.b, c.alpha);
        top->fillMethod = c.fill;
        top->SetFillAmount(c.fill == Image::FillMethod::None ? 1.0f : 0.5f);
        PixelBuffer pixels = Draw();
        const RenderStats& stats = platform->GetRenderer().Stats();
        int topTriangles = c.fill == Image::FillMethod::None ? 2 : stats.uiTriangles - 2;
        EXPECT_EQ(stats.uiTriangles, c.hides ? topTriangles : topTriangles + 2);
        if (c.hides) {
            EXPECT_TRUE(Near(ReferencePixel(pixels, {200, 200}), Bytes(Red)));
        }
        // What showed of the blue square before still shows.
        if (c.name == std::string("not over all of it")) {
            EXPECT_TRUE(Near(ReferencePixel(pixels, {110, 200}), Bytes(Blue)));
        }
        Object::Destroy(canvas);
        Draw();
    }
}

TEST_F(RenderFrameCost, TheSceneUnderOpaqueScreenRectanglesLooksTheSameAtEveryScale) {
    // A wall filling the view, and a panel across the middle of the screen over it: the 3D layer
    // is not shaded under the panel, and at a reduced scale the stretch leaves it out, yet beside
    // the panel the wall shows right up to its edge (no background seeps in).
    MakeCamera({0, 0, -5});
    MakeShape("Wall", MeshShapeDesc::Box({40, 40, 1}), Blue, {0, 0, 2});
    constexpr Color Red{0.9f, 0.1f, 0.1f, 1.0f};
    SceneObject* canvas = MakeCanvas();
    MakeElement("Panel", canvas, {0, 800}, {1080, 301})->AddComponent<Image>()->color = Red;
    MakeElement("Box", canvas, {401, 301}, {300, 200})->AddComponent<Image>()->color = Red;
    for (float scale : {1.0f, 0.75f, 0.5f, 0.25f}) {
        SCOPED_TRACE(scale);
        Settings().sceneScale = scale;
        PixelBuffer pixels = Draw();
        for (Vector2 at : {Vector2(540, 950), Vector2(10, 810), Vector2(1070, 1090), Vector2(550, 400)})
            EXPECT_TRUE(Near(ReferencePixel(pixels, at), Bytes(Red))) << at.x << ", " << at.y;
        // Every target pixel outside the panels shows the wall.
        int wrong = 0;
        for (int y = 0; y < pixels.Height(); ++y) {
            for (int x = 0; x < pixels.Width(); ++x) {
                auto p = pixels.At(x, y);
                if (!Near(p, Bytes(Blue), 4) && !Near(p, Bytes(Red), 4)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "background or a stale frame shows";
        int blueRows = 0;
        for (int y = 0; y < pixels.Height(); ++y)
            blueRows += Near(pixels.At(Width / 2, y), Bytes(Blue), 4);
        EXPECT_GT(blueRows, Height - 151 - 100 - 4);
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
