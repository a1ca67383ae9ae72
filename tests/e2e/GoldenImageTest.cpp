// The first chair level drawn headless at half the reference size and compared with pictures
// checked by eye (tests/e2e/golden), plus what the pictures must show whatever they look like:
// sprayed paint lands where the brush went and nowhere else, and the painting bar grows.
//
// To accept new pictures after a deliberate change of the look:
//   VELMORA_UPDATE_GOLDEN=1 build/sanitize/e2e_tests --gtest_filter='GoldenImage*'
// and look at every changed file before committing it.
#include "support/ShippedGameFixture.h"

#include "engine/camera/Camera.h"
#include "engine/core/TypeInfo.h"
#include "engine/data/SceneCatalog.h"
#include "engine/math/Mathf.h"
#include "engine/paint/PaintSphere.h"
#include "engine/paint/StrokePainter.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/Trace.h"
#include "engine/services/Random.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using Engine::PixelBuffer;

namespace {

// Every golden picture has this size, so changing either number makes the size checks in
// ExpectMatchesGolden fail. The pixel thresholds in the tests below also count pixels at this
// size.
constexpr int Width = 540;
constexpr int Height = 960;

/// Where the brush painted, frame by frame, while the can sprayed.
class BrushTrail : public Engine::Component {
public:
    // World positions, one for each frame in which the painter's hit painted; other frames add
    // nothing.
    std::vector<Engine::Vector3> points;
    // World radius of the brush in the last recorded frame; the test applies it to the whole
    // trail.
    float radius = 0.0f;

protected:
    void OnLateUpdate() override {
        auto* painter = GetSceneObject().GetComponent<Engine::StrokePainter>();
        auto* brush = GetSceneObject().GetComponent<Engine::PaintSphere>();
        // Painter and brush must sit on the same object as this component, otherwise the trail
        // silently stays empty. LastHitPainted is also what allows LastHit to be dereferenced
        // below.
        if (!painter || !brush || !painter->IsEnabled() || !painter->LastHitPainted()) return;
        points.push_back(*painter->LastHit());
        // The x scale stands for all three axes, so this holds for a uniformly scaled can.
        radius = brush->radius * GetTransform().LossyScale().x;
    }
};
Engine::TypeRegistration<BrushTrail, Engine::Component> brushTrailRegistration;

// Points into the source tree, not the build folder, so accepted pictures land where they are
// committed from.
std::filesystem::path GoldenFolder() {
    return std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/e2e/golden";
}

// The largest difference in red, green or blue; alpha is ignored. (10, 20, 30) against (12, 50,
// 30) gives 30.
int ChannelDifference(const PixelBuffer& a, const PixelBuffer& b, int x, int y) {
    auto p = a.At(x, y);
    auto q = b.At(x, y);
    int most = 0;
    for (int i = 0; i < 3; ++i)
        most = std::max(most, std::abs(int(p[i]) - int(q[i])));
    return most;
}

/// Close to the golden picture: a software rasteriser on another CPU may shade a few edges one
/// step differently, so a handful of pixels may differ, none of them a lot of the picture.
void ExpectMatchesGolden(const PixelBuffer& picture, const std::string& name) {
    const std::filesystem::path golden = GoldenFolder() / (name + ".png");
    // Only the presence of the variable counts, so setting it to 0 also rewrites the picture, and
    // nothing is compared in that run.
    if (std::getenv("VELMORA_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(GoldenFolder());
        ASSERT_TRUE(picture.WritePng(golden.string()));
        std::printf("wrote %s\n", golden.c_str());
        return;
    }
    PixelBuffer expected = PixelBuffer::LoadPng(golden.string());
    // A failed ASSERT leaves only this function; the calling test goes on with its remaining
    // checks.
    ASSERT_FALSE(expected.IsEmpty()) << golden << " is missing; make it with VELMORA_UPDATE_GOLDEN=1";
    ASSERT_EQ(expected.Width(), picture.Width());
    ASSERT_EQ(expected.Height(), picture.Height());
    PixelBuffer diff(picture.Width(), picture.Height());
    int differing = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            int d = ChannelDifference(picture, expected, x, y);
            if (d > 24) ++differing;
            // Brightened four times so that small differences can be seen: 24, the most that is
            // tolerated, shows as 96, and 64 or more is white.
            uint8_t level = static_cast<uint8_t>(std::min(255, d * 4));
            diff.Set(x, y, {level, level, level, 255});
        }
    }
    // Integer division: 540 * 960 / 500 allows 1036 pixels.
    const int allowed = picture.Width() * picture.Height() / 500; // 0.2 %
    if (differing > allowed) {
        const auto folder = std::filesystem::temp_directory_path();
        const auto actual = folder / ("velmora-" + name + "-actual.png");
        const auto difference = folder / ("velmora-" + name + "-diff.png");
        picture.WritePng(actual.string());
        diff.WritePng(difference.string());
        ADD_FAILURE() << name << ": " << differing << " pixels differ from " << golden << " (at most "
                      << allowed << " may); the picture is in " << actual << ", the difference in "
                      << difference;
    }
}

class GoldenImage : public GameTests::ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        // A fatal failure in the base SetUp returns only from that call, so it has to be checked
        // here before runtime is used.
        if (HasFatalFailure()) return;
        platform = std::make_unique<Engine::HeadlessPlatform>();
        // Skipping returns from SetUp and the test body does not run, but TearDown still does,
        // with trace and runner null.
        if (!platform->Start(Width, Height)) GTEST_SKIP() << "no EGL context on this machine";
        trace = std::make_unique<Engine::Trace>(*runtime);
        // The fixed step makes script frames a measure of game time: "frames 60" is one second,
        // however long drawing takes.
        runner = std::make_unique<Engine::ScenarioRunner>(*runtime, *trace, 1.0 / 60.0);
        // tests/web/browser_test.py reads this seed and ToTheShop's script to draw the same shop.
        Engine::Random::Seed(8); // the third chair on a budget of 250
        runtime->LoadScene("ChairLevel1");
        runtime->Step(1.0 / 60.0);
    }
    void TearDown() override {
        // Released in reverse order of creation: the runner was built on the trace, and both on
        // the runtime, which belongs to the base class.
        runner.reset();
        trace.reset();
        platform.reset();
        ShippedGameTest::TearDown();
    }

    // Continues from the state the previous script left, so calls can be chained. A failure ends
    // Play but not the test that called it.
    void Play(const std::string& script) {
        ASSERT_TRUE(runner->Load(script)) << ::testing::PrintToString(runner->Errors());
        ASSERT_TRUE(runner->Run()) << ::testing::PrintToString(runner->Errors());
    }
    // Draws the game as it stands without stepping it, so time passes only in Play.
    PixelBuffer Picture() {
        platform->RenderFrame();
        return platform->ReadPixels();
    }
    Engine::SceneObject* Find(const std::string& path) { return runtime->ActiveScene().Find(path); }
    /// An element's rectangle in picture pixels.
    Engine::Rect PictureRect(const std::string& path) {
        Engine::SceneObject* object = Find(path);
        auto* rect = object ? dynamic_cast<Engine::RectTransform*>(&object->GetTransform()) : nullptr;
        // A missing element, or one outside a canvas, gives an empty rectangle instead of a
        // failure; filledWidth would then count no pixels.
        if (!rect || !rect->GetCanvas()) return {};
        Engine::Rect screen = rect->ScreenRect();
        // On a canvas 1080 wide the scale is 0.5, so x = 100 lands on picture column 50. The same
        // factor serves y, which needs canvas and picture to have the same proportions.
        float scale = static_cast<float>(Width) / rect->GetCanvas()->Size().x; // reference pixels to picture
        return {screen.min * scale, screen.size * scale};
    }

    void ToTheShop() {
        Play("frames 20\ntap Canvas/Menu/StartButton\nframes 30\n"
             "tap GUI/Screens/OrderScreen/ConfirmButton\nframes 60\n");
    }
    /// Straight to painting with the chair as it came, in the second colour (blue).
    void ToPainting() {
        // Swatches count from 0, so Swatch1 is the second. IsSprayBlue is written for its colour;
        // picking another here means changing that check too.
        ToTheShop();
        Play("tap GUI/Screens/ShopScreen/NextButton\nframes 70\n"
             "tap GUI/Screens/PaintingScreen/Swatches/Swatch1\nframes 40\n");
    }

    std::unique_ptr<Engine::HeadlessPlatform> platform;
    std::unique_ptr<Engine::Trace> trace;
    std::unique_ptr<Engine::ScenarioRunner> runner;
};

// Compares channels with each other, not with a fixed colour, so lit and shaded paint both pass:
// (60, 110, 200) is blue, while a grey such as (200, 200, 200) is not.
bool IsSprayBlue(std::array<uint8_t, 4> p) {
    return p[2] > p[0] + 60 && p[2] > p[1] + 25;
}

} // namespace

// Has its own script because ToTheShop confirms the order after 30 frames and leaves this screen.
TEST_F(GoldenImage, TheOrderShowsTheCustomerHoldingTheChair) {
    // Once the customer has walked in.
    Play("frames 20\ntap Canvas/Menu/StartButton\nframes 110\n");
    ExpectMatchesGolden(Picture(), "order");
}

TEST_F(GoldenImage, TheShopShowsSixTabsTheGroupsItemsWithPricesAndTheBudget) {
    ToTheShop();
    PixelBuffer picture = Picture();
    ExpectMatchesGolden(picture, "shop");

    // Whatever the look: six tabs with a label each, rows with prices, the budget label.
    Engine::SceneObject* tabs = Find("GUI/Screens/ShopScreen/Tabs");
    ASSERT_NE(tabs, nullptr);
    int shownTabs = 0;
    // Hidden children do not count, so the object may hold more tabs than the six on show.
    for (size_t i = 0; i < tabs->ChildCount(); ++i)
        shownTabs += tabs->Child(i)->ActiveInHierarchy() ? 1 : 0;
    EXPECT_EQ(shownTabs, 6);
    auto* budget = Find("GUI/Screens/ShopScreen/Budget");
    ASSERT_NE(budget, nullptr);
    auto* budgetText = budget->GetComponentInChildren<Engine::Text>();
    ASSERT_NE(budgetText, nullptr);
    EXPECT_EQ(budgetText->text, "250$");
    int prices = 0;
    for (Engine::Text* text : runtime->ActiveScene().FindAll<Engine::Text>()) {
        // The size check keeps a lone "$" from counting as a price and makes back() valid on empty
        // texts. The budget label ends in "$" too, so it is left out.
        if (text->GetSceneObject().ActiveInHierarchy() && text->text.size() > 1 && text->text.back() == '$' &&
            &text->GetSceneObject() != &budgetText->GetSceneObject())
            ++prices;
    }
    EXPECT_GE(prices, 2) << "the selected group lists its items with their prices";
}

TEST_F(GoldenImage, SprayedPaintLandsWhereTheBrushWentAndNowhereElse) {
    ToPainting();
    Engine::SceneObject* can = Find("SprayRig/Spraycan");
    ASSERT_NE(can, nullptr);
    // Added after the swatch is picked and before the drag, so it records this stroke.
    auto* trail = can->AddComponent<BrushTrail>();
    // The scene alone, without the can, its mist or the screens, so only paint can change it.
    Engine::RenderSettings& settings = platform->GetRenderer().Settings();
    // These switches need no restoring, since SetUp makes a new platform for each test.
    settings.drawUi = false;
    settings.drawParticles = false;
    // Only the drawing is switched off; the can stays active so that it can still spray.
    for (Engine::MeshRenderer* renderer : can->GetComponentsInChildren<Engine::MeshRenderer>())
        renderer->SetEnabled(false);
    Engine::Camera* camera = Engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    const Engine::Vector3 cameraAt = camera->GetTransform().Position();
    PixelBuffer before = Picture();

    Play("drag GUI/Screens/PaintingScreen/DragArea 300 0 40\nrelease\nframes 40\n");
    PixelBuffer after = Picture();
    // A moved camera would change pixels all over the picture, and the trail is projected below
    // with the camera as it is now.
    ASSERT_LT(glm::length(camera->GetTransform().Position() - cameraAt), 1e-4f) << "the view must stay put";
    ASSERT_GE(trail->points.size(), 10u);

    // The brush's path on the picture, and how far its paint can reach from it.
    std::vector<Engine::Vector2> path;
    float reach = 0.0f;
    const float toPicture = static_cast<float>(Width) / Engine::Camera::ScreenSize().x;
    // Focal length in picture pixels, from the vertical field of view. At 60 degrees it is 480 /
    // 0.577, about 831, so a radius of 0.1 at depth 10 covers about 8 pixels.
    const float focal = 0.5f * Height / std::tan(0.5f * camera->FieldOfView() * Engine::Mathf::Deg2Rad);
    for (const Engine::Vector3& point : trail->points) {
        Engine::Vector3 screen = camera->WorldToScreenPoint(point);
        ASSERT_GT(screen.z, 0.0f);
        path.push_back(Engine::Vector2(screen.x, screen.y) * toPicture);
        // The largest radius along the trail, from the point nearest in depth, is used for all of
        // it.
        reach = std::max(reach, trail->radius * focal / screen.z);
    }
    // Slack around the projected brush: 40 pixels become 51. More slack weakens the check for
    // paint in the wrong place.
    reach = reach * 1.2f + 3.0f;
    // Measures to the recorded points, not to the lines between them, so reach must bridge the gap
    // from one frame's point to the next.
    auto nearPath = [&](int x, int y) {
        for (const Engine::Vector2& p : path)
            if (glm::length(p - Engine::Vector2(x, y)) <= reach) return true;
        return false;
    };

    int paintedNear = 0;
    int changedFar = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            // Stricter than the golden comparison, as both pictures come from the same run on the
            // same machine.
            if (ChannelDifference(before, after, x, y) <= 12) continue;
            if (nearPath(x, y)) {
                // A changed pixel near the path that is not clearly blue, such as a faint edge,
                // counts neither for nor against.
                paintedNear += IsSprayBlue(after.At(x, y)) ? 1 : 0;
            } else {
                ++changedFar;
            }
        }
    }
    EXPECT_GT(paintedNear, 800) << "the stroke shows in the brush colour along the brush's path";
    EXPECT_EQ(changedFar, 0) << "nothing changed away from the stroke (reach " << reach << " px)";
}

TEST_F(GoldenImage, ThePaintingBarGrowsAsThePartIsSprayed) {
    ToPainting();
    Engine::SceneObject* fill = Find("GUI/Screens/PaintingScreen/ProgressBar/Fill");
    ASSERT_NE(fill, nullptr);
    auto* image = fill->GetComponent<Engine::Image>();
    ASSERT_NE(image, nullptr);
    const Engine::Color fillColor = image->color;
    // Counts pixels in the fill colour along one row through the middle of the bar. Each channel
    // may be off by less than 12: a fill value of 0.5 is 127.5, so 116 to 139 match.
    auto filledWidth = [&](const PixelBuffer& picture) {
        Engine::Rect bar = PictureRect("GUI/Screens/PaintingScreen/ProgressBar");
        const int y = static_cast<int>(bar.Center().y);
        int filled = 0;
        for (int x = static_cast<int>(bar.min.x); x < static_cast<int>(bar.Max().x); ++x) {
            auto p = picture.At(x, y);
            filled += std::abs(p[0] - fillColor.r * 255) < 12 && std::abs(p[1] - fillColor.g * 255) < 12 &&
                              std::abs(p[2] - fillColor.b * 255) < 12
                          ? 1
                          : 0;
        }
        return filled;
    };

    PixelBuffer start = Picture();
    // Measured, not assumed to be zero, so stray matches in the empty bar do not pass for
    // progress.
    const int startWidth = filledWidth(start);
    Play("drag GUI/Screens/PaintingScreen/DragArea 300 0 40\nrelease\nframes 40\n");
    PixelBuffer once = Picture();
    // Goes back across but 60 units off the first line, to reach surface the first stroke left
    // bare; retracing it might not move the bar.
    Play("drag GUI/Screens/PaintingScreen/DragArea -300 -60 40\nrelease\nframes 40\n");
    PixelBuffer twice = Picture();
    ExpectMatchesGolden(twice, "painting");

    EXPECT_GT(filledWidth(once), startWidth);
    EXPECT_GT(filledWidth(twice), filledWidth(once));
}
