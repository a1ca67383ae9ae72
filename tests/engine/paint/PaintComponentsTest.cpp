/*
 * Runs the paint components together in a live scene and checks the result by reading texels back.
 * A shared fixture holds a painter hovering above a flat part. Each frame the painter casts
 * downward, the surface it meets takes a blue sphere stamp, and the stamp ends up in that object's
 * texture. Counter components then turn a texture into a painted ratio. Tests set up or move
 * objects first and then advance the runtime, because painting and interval counting happen inside
 * frames; direct calls such as Recount and StampAt need none.
 */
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
        // An offset from the painter rather than a world position: tests move only the painter,
        // and the cast follows it to each part's x.
        stroke->endPoint = {0, -3, 0};
        stroke->layers = LayerMask::FromLayers({6});
        sphere = painter->AddComponent<PaintSphere>();
        sphere->radius = 0.1f;
        sphere->color = Color::Blue();
        // Full hardness keeps the stamp's colour close to pure blue up to its rim, which the texel
        // counts rely on.
        sphere->hardness = 1.0f;
    }
    // Builds a complete paint target on layer 6, the one layer the stroke's mask names. The
    // collider is 0.02 thick, so a cast from above lands 0.01 over the given position. The plane
    // spans the same 1 x 1 area, so a texture of 64 gives 64 texels per metre.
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
    // Looks the component up on every call, so it follows a replaced texture; the object must have
    // one, as the result is dereferenced unchecked.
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
        // Runs after the target is complete and before the frame that sprays it, so each case
        // removes exactly one condition for painting.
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
        ++index;
        SceneObject* target =
            MakePart(std::string("Case") + std::to_string(index), {10.0f * index, 0, 0}, 64);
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
    // The fixture's own part has not been under the painter in any frame so far, so its zero count
    // depends on the disabled stroke alone.
    stroke->SetEnabled(false);
    painter->GetTransform().SetPosition({0, 1, 0});
    Frame();
    EXPECT_EQ(CountColor(Pixels(part), Color::Blue()), 0u); // a disabled painter paints nothing
}

// The painter and the surface remember the components they found; replacing those between frames
// must send the paint to the new ones, as a fresh lookup would.
TEST_F(PaintComponents, PaintFollowsReplacedSurfacesAndTextures) {
    Frame();
    ASSERT_GT(CountColor(Pixels(part), Color::Blue()), 0u);
    Object::Destroy(part->GetComponent<PaintableSurface>());
    Frame(); // destroyed at the end of this frame
    // The surface still existed during the previous frame and may have taken paint, so the texture
    // is cleared before the frame that is checked.
    Pixels(part).Reset();
    Frame();
    EXPECT_EQ(CountColor(Pixels(part), Color::Blue()), 0u) << "no surface";
    part->AddComponent<PaintableSurface>();
    Frame();
    EXPECT_GT(CountColor(Pixels(part), Color::Blue()), 0u) << "a new surface";

    Object::Destroy(part->GetComponent<PaintableTexture>());
    // Lets the old texture component go before the new one is added, so that a lookup can find
    // only the replacement.
    Frame();
    auto* texture = part->AddComponent<PaintableTexture>();
    texture->width = texture->height = 32;
    Frame();
    EXPECT_GT(CountColor(texture->Texture(), Color::Blue()), 0u) << "a new texture";
}

// The painter jumps 0.8 in one frame with a brush only 0.2 across. Two separate discs would cover
// u up to 0.2 and from 0.8, leaving roughly texels 13 to 50 white, so the row passes only if the
// positions are joined.
TEST_F(PaintComponents, AFastDragLeavesAContinuousLine) {
    painter->GetTransform().SetPosition({-0.4f, 1, 0});
    Frame();
    painter->GetTransform().SetPosition({0.4f, 1, 0});
    Frame();
    const PaintTexture& pixels = Pixels(part);
    // Every texel along the line from u = 0.1 to u = 0.9 through the middle row is painted.
    int row = pixels.Height() / 2;
    // Red tells paint from background here: it is 1 on white and 0 on blue.
    for (int x = 8; x < 56; ++x)
        EXPECT_LT(pixels.GetPixel(x, row).r, 0.1f) << "texel " << x;
}

TEST_F(PaintComponents, CounterCountsOncePerIntervalWhileEnabled) {
    auto* counter = part->AddComponent<PaintChangeCounter>();
    counter->SetSource(part->GetComponent<PaintableTexture>());
    counter->SetMask(part->GetComponent<MeshFilter>()->GetMesh());
    counter->interval = 1.0f;
    // The painter hovers right above this part and would add blue texels, spoiling the expected
    // ratio of 0.
    stroke->SetEnabled(false);
    runtime->Run(60, 0.02); // 1.2 s: one count
    EXPECT_EQ(counter->Recounts(), 1);
    EXPECT_FLOAT_EQ(counter->PaintedRatio(), 0.0f);

    Pixels(part).Fill(Color::Red());
    // Reaches 1.4 s in total, still short of the second count due at about 2 s; the 40 frames
    // after it reach 2.2 s. The 0.2 s margins keep rounding in the summed time steps from deciding
    // the outcome.
    runtime->Run(10, 0.02); // between intervals: still the old count
    EXPECT_FLOAT_EQ(counter->PaintedRatio(), 0.0f);
    runtime->Run(40, 0.02);
    EXPECT_EQ(counter->Recounts(), 2);
    EXPECT_FLOAT_EQ(counter->PaintedRatio(), 1.0f);

    counter->SetEnabled(false);
    Pixels(part).Fill(Color::White());
    // Four seconds would allow several more counts, and the white texture would bring the ratio to
    // 0. Staying at 1 shows that a disabled counter keeps its last result.
    runtime->Run(200, 0.02);
    EXPECT_EQ(counter->Recounts(), 2);
    EXPECT_FLOAT_EQ(counter->PaintedRatio(), 1.0f);
}

TEST_F(PaintComponents, TexelsOutsideTheMaskAreIgnoredAndSetsAreTexelWeighted) {
    SceneObject* boxPart = MakePart("Box", {5, 0, 0}, 64);
    auto* counter = boxPart->AddComponent<PaintChangeCounter>();
    counter->SetSource(boxPart->GetComponent<PaintableTexture>());
    auto boxMesh = MeshShapes::Shared(MeshShapeDesc::Box({1, 1, 1}));
    // The mask comes from a box mesh, not from the part's own plane, because the box's UV layout
    // leaves texels uncovered.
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
    // Without any gutter texels nothing would have been painted, and the zero ratio below would
    // prove nothing.
    ASSERT_GT(outside, 0u);
    counter->Recount();
    EXPECT_FLOAT_EQ(counter->PaintedRatio(), 0.0f);

    SceneObject* small = MakePart("Small", {7, 0, 0}, 32);
    // Neither this counter nor the next gets a mask, so all their texels count: 32 x 32 = 1024 and
    // 64 x 64 = 4096. The set's ratio is 1024 / 5120 = 0.2, where a plain average of 1 and 0 would
    // give 0.5.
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
    // A null entry is skipped, and a set with no texels reads 0 instead of dividing by zero.
    PaintChangeCounter* none[] = {nullptr};
    EXPECT_FLOAT_EQ(PaintChangeCounter::CombinedRatio(none), 0.0f);
}

// The layer mask decides what can be painted, not what can block: a collider on layer 0 still ends
// the cast.
TEST_F(PaintComponents, TheSprayStopsAtTheFirstSurfaceItMeets) {
    // The painter at y = 1 casts straight down onto a part at y = 0; something lies at y = 0.5.
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> prepare;
        bool partPainted;
    };
    const Case cases[] = {
        {"a plain collider on layer 0 blocks", [](SceneObject&) {}, false},
        {"a paintable surface on layer 6 takes the paint itself",
         [](SceneObject& o) {
             o.SetLayer(6);
             o.AddComponent<MeshFilter>()->shape = MeshShapeDesc::Plane({1, 1});
             o.AddComponent<PaintableTexture>()->width = 64;
             o.GetComponent<PaintableTexture>()->height = 64;
             o.AddComponent<PaintableSurface>();
         },
         false},
        {"a disabled collider lets it through",
         [](SceneObject& o) { o.GetComponent<BoxCollider>()->SetEnabled(false); }, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        const float x = 10.0f * ++index;
        SceneObject* target = MakePart(std::string("Part") + std::to_string(index), {x, 0, 0}, 64);
        SceneObject* blocker = SceneObject::Create(std::string("Blocker") + std::to_string(index));
        blocker->GetTransform().SetPosition({x, 0.5f, 0});
        blocker->AddComponent<BoxCollider>()->size = {1, 0.02f, 1};
        c.prepare(*blocker);
        painter->GetTransform().SetPosition({x, 1, 0});
        Frame();
        EXPECT_EQ(CountColor(Pixels(target), Color::Blue()) > 0, c.partPainted) << c.name;
        ASSERT_TRUE(stroke->LastHit().has_value()) << c.name;
        // Colliders are 0.02 thick, so the hit lies 0.01 above the centre: 0.01 on the part, 0.51
        // on the blocker. The hit is recorded even when what it met cannot be painted.
        EXPECT_NEAR(stroke->LastHit()->y, c.partPainted ? 0.01f : 0.51f, 1e-3f) << c.name;
        if (auto* texture = blocker->GetComponent<PaintableTexture>()) {
            EXPECT_GT(CountColor(texture->Texture(), Color::Blue()), 0u) << c.name;
        }
    }
}

TEST_F(PaintComponents, OnlyTexelsFacingTheSprayTakePaintSoTheBackOfAThinPartStaysClean) {
    // A board 2 cm thick, thinner than the brush's 10 cm radius: its underside lies inside the
    // sphere wherever the top is sprayed.
    SceneObject* board = MakePart("Board", {20, 0, 0}, 128);
    // Replaces the plane before the bake is requested, so the bake has separate texels for top and
    // underside.
    board->GetComponent<MeshFilter>()->shape = MeshShapeDesc::Box({1, 0.02f, 1});
    std::shared_ptr<const MeshBake> bake = board->GetComponent<PaintableSurface>()->Bake();
    ASSERT_TRUE(bake);
    // If top and underside shared texels, paint on one would be counted on both.
    ASSERT_EQ(bake->OverlappingTexels(), 0u);
    // Sorts painted texels by the y of their baked normal; the board is not rotated, so that is
    // also up in the world. The thin side faces have y near 0 and count for neither side.
    auto paintedBySide = [&](int& top, int& bottom) {
        top = bottom = 0;
        const PaintTexture& pixels = Pixels(board);
        bake->Points().ForEach([&](size_t record, const Vector3&) {
            uint32_t texel = bake->Points().Texel(record);
            Color c = pixels.GetPixel(static_cast<int>(texel % pixels.Width()),
                                      static_cast<int>(texel / pixels.Width()));
            if (c.r > 0.5f) return; // still white
            float facing = bake->Points().Normal(record).y;
            if (facing > 0.5f)
                ++top;
            else if (facing < -0.5f)
                ++bottom;
        });
    };
    painter->GetTransform().SetPosition({20, 1, 0});
    Frame();
    int top = 0, bottom = 0;
    paintedBySide(top, bottom);
    EXPECT_GT(top, 100);
    EXPECT_EQ(bottom, 0) << "the hidden underside took paint";

    // Without a direction a stamp paints every side within its sphere: the rule is what keeps it clean.
    stroke->SetEnabled(false);
    // Stamps on the top at z = 0.2, clear of the first disc's centre. The underside is 0.02 below,
    // where the sphere still has a radius of about 0.098. The bottom count was 0 before, so all of
    // it comes from this stamp.
    stroke->StampAt({20, 0.01f, 0.2f});
    paintedBySide(top, bottom);
    EXPECT_GT(bottom, 100);
}
