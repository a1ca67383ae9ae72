#include "engine/mesh/MeshShapes.h"
#include "engine/paint/MeshBake.h"
#include "engine/paint/MeshBakeCache.h"
#include "engine/paint/PaintChangeCounter.h"
#include "engine/paint/PaintSphere.h"
#include "engine/paint/PaintableSurface.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/paint/StrokePainter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshFilter.h"
#include "support/RuntimeFixture.h"

using namespace Engine;
using namespace EngineTests;

namespace {

size_t CountColor(const PaintTexture& texture, const Color& color) {
    size_t count = 0;
    for (int y = 0; y < texture.Height(); ++y)
        for (int x = 0; x < texture.Width(); ++x) {
            Color c = texture.GetPixel(x, y);
            count += std::fabs(c.r - color.r) < 0.05f && std::fabs(c.g - color.g) < 0.05f &&
                     std::fabs(c.b - color.b) < 0.05f;
        }
    return count;
}

class PaintComponents : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        part = MakePart("Part", {0, 0, 0}, 64);
        painter = SceneObject::Create("Painter");
        painter->GetTransform().SetPosition({0, 1, 0});
        stroke = painter->AddComponent<StrokePainter>();
        stroke->endPoint = {0, -3, 0};
        stroke->layers = LayerMask::FromLayers({6});
        sphere = painter->AddComponent<PaintSphere>();
        sphere->radius = 0.1f;
        sphere->color = Color::Blue();
        sphere->hardness = 1.0f;
    }
    SceneObject* MakePart(const std::string& name, Vector3 position, int size) {
        SceneObject* object = SceneObject::Create(name);
        object->SetLayer(6);
        object->GetTransform().SetPosition(position);
        object->AddComponent<BoxCollider>()->size = {1, 0.02f, 1};
        object->AddComponent<MeshFilter>()->shape = MeshShapeDesc::Plane({1, 1});
        auto* texture = object->AddComponent<PaintableTexture>();
        texture->width = texture->height = size;
        object->AddComponent<PaintableSurface>();
        return object;
    }
    PaintTexture& Pixels(SceneObject* object) { return object->GetComponent<PaintableTexture>()->Texture(); }

    SceneObject* part = nullptr;
    SceneObject* painter = nullptr;
    StrokePainter* stroke = nullptr;
    PaintSphere* sphere = nullptr;
};

} // namespace

TEST_F(PaintComponents, TheStrokePaintsWhatItHitsOnlyWhenEverythingAllowsIt) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> prepare;
        bool painted;
    };
    const Case cases[] = {
        {"everything enabled", [](SceneObject&) {}, true},
        {"surface disabled", [](SceneObject& o) { o.GetComponent<PaintableSurface>()->SetEnabled(false); },
         false},
        {"collider disabled", [](SceneObject& o) { o.GetComponent<BoxCollider>()->SetEnabled(false); },
         false},
        {"layer outside the mask", [](SceneObject& o) { o.SetLayer(0); }, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SceneObject* target =
            MakePart(std::string("Case") + std::to_string(index), {10.0f * ++index, 0, 0}, 64);
        c.prepare(*target);
        painter->GetTransform().SetPosition({10.0f * index, 1, 0});
        Frame();
        size_t blue = CountColor(Pixels(target), Color::Blue());
        if (c.painted) {
            // A disc of radius 0.1 on a 1 x 1 plane of 64 x 64 texels: about pi * 6.4^2 texels.
            EXPECT_NEAR(static_cast<double>(blue), 3.14159 * 6.4 * 6.4, 20.0) << c.name;
        } else {
            EXPECT_EQ(blue, 0u) << c.name;
        }
    }
    stroke->SetEnabled(false);
    painter->GetTransform().SetPosition({0, 1, 0});
    Frame();
    EXPECT_EQ(CountColor(Pixels(part), Color::Blue()), 0u); // a disabled painter paints nothing
}

TEST_F(PaintComponents, AFastDragLeavesAContinuousLine) {
    painter->GetTransform().SetPosition({-0.4f, 1, 0});
    Frame();
    painter->GetTransform().SetPosition({0.4f, 1, 0});
    Frame();
    const PaintTexture& pixels = Pixels(part);
    // Every texel along the line from u = 0.1 to u = 0.9 through the middle row is painted.
    int row = pixels.Height() / 2;
    for (int x = 8; x < 56; ++x)
        EXPECT_LT(pixels.GetPixel(x, row).r, 0.1f) << "texel " << x;
}

TEST_F(PaintComponents, CounterCountsOncePerIntervalWhileEnabled) {
    auto* counter = part->AddComponent<PaintChangeCounter>();
    counter->SetSource(part->GetComponent<PaintableTexture>());
    counter->SetMask(part->GetComponent<MeshFilter>()->GetMesh());
    counter->interval = 1.0f;
    stroke->SetEnabled(false);
    runtime->Run(60, 0.02); // 1.2 s: one count
    EXPECT_EQ(counter->Recounts(), 1);
    EXPECT_FLOAT_EQ(counter->PaintedRatio(), 0.0f);

    Pixels(part).Fill(Color::Red());
    runtime->Run(10, 0.02); // between intervals: still the old count
    EXPECT_FLOAT_EQ(counter->PaintedRatio(), 0.0f);
    runtime->Run(40, 0.02);
    EXPECT_EQ(counter->Recounts(), 2);
    EXPECT_FLOAT_EQ(counter->PaintedRatio(), 1.0f);

    counter->SetEnabled(false);
    Pixels(part).Fill(Color::White());
    runtime->Run(200, 0.02);
    EXPECT_EQ(counter->Recounts(), 2);
    EXPECT_FLOAT_EQ(counter->PaintedRatio(), 1.0f);
}

TEST_F(PaintComponents, TexelsOutsideTheMaskAreIgnoredAndSetsAreTexelWeighted) {
    SceneObject* boxPart = MakePart("Box", {5, 0, 0}, 64);
    auto* counter = boxPart->AddComponent<PaintChangeCounter>();
    counter->SetSource(boxPart->GetComponent<PaintableTexture>());
    auto boxMesh = MeshShapes::Shared(MeshShapeDesc::Box({1, 1, 1}));
    counter->SetMask(boxMesh);
    // Paint only the gutter between the box's UV islands.
    const CoverageMask& covered = MeshBakeCache::Shared().Get(*boxMesh, 64, 64)->Coverage();
    PaintTexture& pixels = Pixels(boxPart);
    size_t outside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (!covered.IsCovered(x, y)) {
                pixels.SetPixel(x, y, Color::Red());
                ++outside;
            }
    ASSERT_GT(outside, 0u);
    counter->Recount();
    EXPECT_FLOAT_EQ(counter->PaintedRatio(), 0.0f);

    SceneObject* small = MakePart("Small", {7, 0, 0}, 32);
    auto* a = small->AddComponent<PaintChangeCounter>();
    a->SetSource(small->GetComponent<PaintableTexture>());
    auto* b = part->AddComponent<PaintChangeCounter>();
    b->SetSource(part->GetComponent<PaintableTexture>());
    Pixels(small).Fill(Color::Red());
    a->Recount();
    b->Recount();
    PaintChangeCounter* set[] = {a, b};
    EXPECT_FLOAT_EQ(a->PaintedRatio(), 1.0f);
    EXPECT_NEAR(PaintChangeCounter::CombinedRatio(set), 1024.0f / (1024.0f + 4096.0f), 1e-6f);
    PaintChangeCounter* none[] = {nullptr};
    EXPECT_FLOAT_EQ(PaintChangeCounter::CombinedRatio(none), 0.0f);
}
