// Every screen of the chair levels laid out as phones and a tablet show it, checked against what
// fingers and eyes need: each thing that takes a tap at least 44 CSS px each way and inside the
// screen, each text at least 12 CSS px and inside its box (after it shrinks or wraps), and nothing
// drawn beneath the level header. The screens are walked by a played level (menu, order, every
// shop tab, painting before and after a coat, the verdict, the result) with the canvases and the
// cameras sized as the renderer sizes them for each shape.
#include "support/ShippedGameFixture.h"

#include "engine/camera/Camera.h"
#include "engine/core/Scene.h"
#include "engine/render/Font.h"
#include "engine/render/Letterbox.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/TextFit.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/Trace.h"
#include "engine/services/Random.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerTargets.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

using namespace Engine;

namespace {

// Plays a scripted level at a given screen shape and measures the UI tree at the script's
// screenshot moments. Play stores the shape, seeds and loads the scene, and hands the walk to a
// ScenarioRunner whose screenshot handler calls ApplyShape and then Check. Check starts
// CheckObject at the root of every active canvas, and CheckObject descends through the children,
// testing tap areas, texts and overlap with the level header. Sizes are measured in reference
// pixels, so ApplyShape must have set the reference-to-CSS ratio before anything is checked. The
// fixture keeps that ratio, the count of things checked and the smallest sizes found for the
// report Play prints.
struct Shape {
    const char* name;
    int cssWidth, cssHeight;
};

// Limits in CSS pixels, while rectangles and font sizes are in reference pixels. At 3 reference
// pixels per CSS pixel the target limit becomes 132 and the text limit 36.
constexpr float MinTargetCss = 44.0f;
constexpr float MinTextCss = 12.0f;

// The level played through its screens; each "screenshot NAME" is where the screens are checked.
const char* const Walk = R"(frames 30
screenshot menu
tap Canvas/SoundLayer/SoundToggle
frames 2
screenshot menu-sound-off
tap Canvas/SoundLayer/SoundToggle
tap Canvas/Menu/StartButton
frames 110
screenshot order
tap GUI/Screens/OrderScreen/ConfirmButton
frames 60
screenshot shop-backrest
tap GUI/Screens/ShopScreen/Tabs/TabSeat
frames 20
screenshot shop-seat
tap GUI/Screens/ShopScreen/Tabs/TabPillows
frames 20
screenshot shop-pillows
tap GUI/Screens/ShopScreen/Tabs/TabArmrest
frames 20
screenshot shop-armrests
tap GUI/Screens/ShopScreen/Tabs/TabLegs
frames 20
screenshot shop-legs
tap GUI/Screens/ShopScreen/Tabs/TabBackrestSide
frames 20
screenshot shop-sides
tap GUI/Screens/ShopScreen/BuyButton
frames 20
screenshot shop-bought
tap GUI/Screens/ShopScreen/NextButton
frames 60
screenshot painting
tap GUI/Screens/PaintingScreen/Swatches/Swatch5
drag GUI/Screens/PaintingScreen/DragArea -250 0 25
release
drag GUI/Screens/PaintingScreen/DragArea 450 -40 45
release
drag GUI/Screens/PaintingScreen/DragArea -450 -40 45
release
frames 60
screenshot painting-sprayed
tap GUI/Screens/PaintingScreen/NextStageButton
frames 55
screenshot final
frames 50
seconds 3
screenshot result
)";

class ScreenLayout : public GameTests::ShippedGameTest {
protected:
    void TearDown() override {
        // The camera's screen size is static and outlives the fixture, so it is put back here for
        // whichever test runs next in this process.
        Camera::SetScreenSize(1080, 1920);
        GameTests::ShippedGameTest::TearDown();
    }

    // As the renderer does each frame: the canvases get the screen's pixels (a CSS pixel each
    // here) and the cameras the reference grown to the screen's shape.
    void ApplyShape() {
        RenderSettings settings;
        Letterbox box(settings.referenceResolution, _shape.cssWidth, _shape.cssHeight, settings.minAspect,
                      settings.maxAspect);
        // Window pixels the letterbox leaves unused, on whichever axis has more of them. Check
        // expects 0, meaning the picture reaches all the edges.
        _bars = std::max(_shape.cssWidth - box.Width(), _shape.cssHeight - box.Height());
        // Turns CSS limits into reference pixels: a reference 1080 wide on a box 360 wide gives 3.
        _referencePerCss = box.ReferenceSize().x / static_cast<float>(box.Width());
        Vector2 screen = glm::round(box.ReferenceSize());
        Camera::SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        for (Canvas* canvas : runtime->ActiveScene().FindAll<Canvas>(true))
            canvas->SetScreenSize(Vector2(static_cast<float>(box.Width()), static_cast<float>(box.Height())));
    }

    void Play(const Shape& shape, const std::string& scene, uint64_t seed) {
        _shape = shape;
        // The count starts afresh so that the minimum expected at the end applies to this run
        // alone, not to several shapes added up.
        _checked = 0;
        // Must come before the scene loads, because the seed decides which chair the level brings.
        Random::Seed(seed);
        runtime->LoadScene(scene);
        runtime->Step(1.0 / 60.0);
        ApplyShape();
        Trace trace(*runtime);
        ScenarioRunner runner(*runtime, trace, 1.0 / 60.0);
        // Runs inside runner.Run, so the captured references to Play's arguments are still alive.
        // The shape is applied again before measuring, which also sizes canvases that joined the
        // scene since the start.
        runner.SetScreenshotHandler([&](const std::string& moment) {
            ApplyShape();
            Check(scene + " seed " + std::to_string(seed) + " at " + moment);
            if (moment == "result") CheckHidden(scene, {"Canvas/Lost", "GUI/OutOfMoneyBanner"});
            return true;
        });
        ASSERT_TRUE(runner.Load(Walk)) << ::testing::PrintToString(runner.Errors());
        ASSERT_TRUE(runner.Run()) << ::testing::PrintToString(runner.Errors());
        // Guards against an empty pass: if the walk met hardly any handlers or texts, the size
        // checks would succeed without having looked at much.
        EXPECT_GT(_checked, 100) << "the walk saw too little of the screens";
        std::printf("%s, %s: smallest target %.1f CSS px, smallest text %.1f CSS px, bars %d CSS px\n", shape.name,
                    scene.c_str(), _smallestTarget, _smallestText, _bars);
        // Back to the starting value, so the next shape reports its own minimum instead of
        // inheriting this one's.
        _smallestTarget = _smallestText = 1e9f;
    }

    // Screens the walk does not reach (the lost level, the out-of-money banner) shown for a moment.
    void CheckHidden(const std::string& scene, const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            SceneObject* object = runtime->ActiveScene().Find(path);
            ASSERT_NE(object, nullptr) << path;
            object->SetActive(true);
            // Half a second of game time, so that a screen which moves or fades in is measured
            // after those frames and not at its first.
            for (int frame = 0; frame < 30; ++frame)
                runtime->Step(1.0 / 60.0);
            Check(scene + " with " + path + " shown");
        }
    }

    std::string Where(const SceneObject& object, const std::string& when) const {
        return std::string(_shape.name) + ", " + when + ": " + object.Path();
    }
    static std::string Css(Vector2 size, float perCss) {
        std::ostringstream text;
        // Three significant digits: 130 x 132 at 3 reference pixels per CSS pixel prints as "43.3
        // x 44 CSS px".
        text.precision(3);
        text << size.x / perCss << " x " << size.y / perCss << " CSS px";
        return text.str();
    }

    // A disabled handler does not count, so a switched-off button is not held to the tap size.
    static bool HasHandler(const SceneObject& object) {
        return std::any_of(object.Components().begin(), object.Components().end(), [](const auto& component) {
            return component->IsActiveAndEnabled() && PointerTargets::IsPointerHandler(*component);
        });
    }

    // The element and the pointer targets below it that hand their presses up to it.
    static Rect HitRect(const SceneObject& object, const RectTransform& rect) {
        // Grows from the element's own rectangle to the bounding box of it and the graphics below
        // that take raycasts. A button 100 wide whose label reaches 20 past its right edge counts
        // as 120 wide.
        Rect hit = rect.ScreenRect();
        std::function<void(const SceneObject&)> add = [&](const SceneObject& parent) {
            for (const auto& child : parent.Children()) {
                // A child with its own handler keeps its presses, so it and everything under it
                // add nothing to the parent's area. Such a child is measured when CheckObject
                // reaches it.
                if (!child->ActiveInHierarchy() || HasHandler(*child) || child->GetComponent<Canvas>()) continue;
                auto* childRect = ComponentCast::To<RectTransform>(&child->GetTransform());
                if (!childRect) continue;
                for (const auto& component : child->Components()) {
                    auto* graphic = ComponentCast::To<Graphic>(component.get());
                    if (graphic && graphic->IsEnabled() && graphic->raycastTarget)
                        hit = Rect::FromCorners(glm::min(hit.min, childRect->ScreenRect().min),
                                                glm::max(hit.Max(), childRect->ScreenRect().Max()));
                }
                add(*child);
            }
        };
        add(object);
        return hit;
    }

    // Keeps empty containers and fully transparent elements from being reported as lying under the
    // header, since their rectangles may cross it with nothing drawn.
    static bool Visible(const SceneObject& object) {
        for (const auto& component : object.Components()) {
            if (!component->IsEnabled()) continue;
            if (auto* text = ComponentCast::To<Text>(component.get()); text && !text->text.empty() && text->color.a > 0)
                return true;
            if (auto* image = ComponentCast::To<Image>(component.get()); image && image->color.a > 0) return true;
        }
        return false;
    }

    void CheckObject(const SceneObject& object, const Canvas& canvas, const Rect* header, const std::string& when) {
        auto* rect = ComponentCast::To<RectTransform>(&object.GetTransform());
        // Without a RectTransform there is no area to measure, and the walk does not go on to the
        // children either.
        if (!rect) return;
        const float perCss = _referencePerCss;
        const Rect screen(Vector2(0.0f), canvas.Size());
        const Rect area = rect->ScreenRect();
        if (HasHandler(object)) {
            ++_checked;
            Rect hit = HitRect(object, *rect);
            _smallestTarget = std::min({_smallestTarget, hit.size.x / perCss, hit.size.y / perCss});
            // The half pixel absorbs rounding in the layout and is in reference pixels: at a ratio
            // of 3, 131.5 passes, which is about 43.8 CSS pixels.
            EXPECT_TRUE(hit.size.x >= MinTargetCss * perCss - 0.5f && hit.size.y >= MinTargetCss * perCss - 0.5f)
                << Where(object, when) << " takes taps in " << Css(hit.size, perCss);
            EXPECT_TRUE(hit.min.x >= -1.0f && hit.min.y >= -1.0f && hit.Max().x <= screen.Max().x + 1.0f &&
                        hit.Max().y <= screen.Max().y + 1.0f)
                << Where(object, when) << " reaches past the screen's edge";
        }
        for (const auto& component : object.Components()) {
            auto* text = ComponentCast::To<Text>(component.get());
            // Texts that draw nothing are skipped, and without a font no text is measured or
            // counted.
            if (!text || !text->IsEnabled() || text->text.empty() || !(text->color.a > 0) || !_font) continue;
            ++_checked;
            // The size the text really gets in its box, which may be below the one authored. At a
            // ratio of 3, size 36 is exactly 12 CSS pixels and passes, while 35 is 11.7 and fails.
            int size = TextFit::Size(*_font, *text, area.size);
            _smallestText = std::min(_smallestText, static_cast<float>(size) / perCss);
            EXPECT_GE(static_cast<float>(size) / perCss, MinTextCss - 0.01f)
                << Where(object, when) << " \"" << text->text << "\" is set at " << size / perCss << " CSS px";
            EXPECT_TRUE(TextFit::Fits(*_font, text->text, static_cast<float>(size), area.size, text->alignment))
                << Where(object, when) << " \"" << text->text << "\" spills out of its " << Css(area.size, perCss)
                << " box at " << size << " reference px";
        }
        // Backdrops that fill the screen lie beneath the header by design; nothing else may.
        bool backdrop = area.min.x <= 1.0f && area.min.y <= 1.0f && area.Max().x >= screen.Max().x - 1.0f &&
                        area.Max().y >= screen.Max().y - 1.0f;
        if (header && !backdrop && Visible(object)) {
            // Corners of the overlap between element and header. If they are apart, high minus low
            // is negative on some axis, so the check passes; an overlap of up to one pixel on
            // either axis is tolerated. A header starting at y 1780 and a label ending at 1790
            // overlap by 10.
            Vector2 low = glm::max(area.min, header->min), high = glm::min(area.Max(), header->Max());
            EXPECT_FALSE(high.x - low.x > 1.0f && high.y - low.y > 1.0f)
                << Where(object, when) << " lies under the header";
        }
        // Nested canvases are left out because Check visits them as roots of their own, with their
        // own sort order compared against the header's.
        for (const auto& child : object.Children()) {
            if (child->ActiveInHierarchy() && !child->GetComponent<Canvas>())
                CheckObject(*child, canvas, header, when);
        }
    }

    void Check(const std::string& when) {
        // A separate flag remembers the attempt, so a font that could not be had is not asked for
        // again at every screenshot.
        if (!_fontTried) {
            _fontTried = true;
            _font = Font::Default();
        }
        EXPECT_EQ(_bars, 0) << _shape.name << " shows bars";
        Scene& scene = runtime->ActiveScene();
        SceneObject* headerBack = scene.Find("LevelHeader/Back");
        const Canvas* headerCanvas = scene.Find("LevelHeader") ? scene.Find("LevelHeader")->GetComponent<Canvas>() : nullptr;
        Rect headerRect;
        // The header counts only while its back panel is showing; otherwise no element is tested
        // against it.
        bool hasHeader = headerBack && headerBack->ActiveInHierarchy() && headerCanvas;
        if (hasHeader) headerRect = ComponentCast::To<RectTransform>(&headerBack->GetTransform())->ScreenRect();
        for (Canvas* canvas : scene.FindAll<Canvas>()) {
            if (!canvas->IsActiveAndEnabled()) continue;
            // A canvas with a lower sort order is drawn beneath the header. The header's own
            // canvas and those at or above its order get a null header, which turns the overlap
            // check off.
            bool below = hasHeader && canvas->sortOrder < headerCanvas->sortOrder;
            CheckObject(canvas->GetSceneObject(), *canvas, below ? &headerRect : nullptr, when);
        }
    }

    Shape _shape{};
    float _referencePerCss = 3.0f;
    int _bars = 0;
    int _checked = 0;
    // Starts far above any real size, so the first element measured replaces it.
    float _smallestTarget = 1e9f;
    float _smallestText = 1e9f;
    Font* _font = nullptr;
    bool _fontTried = false;
};

// Varies the screen and holds the content fixed: one room and one seed, over width-to-height
// ratios from 0.45 (412 x 915) to 0.75 (768 x 1024).
TEST_F(ScreenLayout, EveryScreenFitsFingersAndEyesOnPhonesAndATablet) {
    const Shape shapes[] = {{"360 x 640", 360, 640},
                            {"390 x 844", 390, 844},
                            {"412 x 915", 412, 915},
                            {"768 x 1024 tablet", 768, 1024}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // A failed ASSERT inside Play returns from Play alone, so the test asks HasFatalFailure
        // afterwards and stops before the next shape.
        Play(shape, "ChairLevel1", 2);
        if (HasFatalFailure()) return;
    }
}

// Varies the content and holds the screen fixed. Among the phones, the narrowest squeezes a fixed
// reference width hardest: 1080 over 360 is 3 reference pixels per CSS pixel, against about 2.6 at
// 412.
TEST_F(ScreenLayout, EveryChairsShopAndEveryRoomFitsTheSmallestPhone) {
    // The seeds that bring each chair to the first room, then the other rooms.
    const Shape phone{"360 x 640", 360, 640};
    for (uint64_t seed : {1, 12, 8, 3, 4}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Play(phone, "ChairLevel1", seed);
        if (HasFatalFailure()) return;
    }
    // Starts at 2 because the loop above has played room 1, and keeps one seed for the five
    // remaining rooms.
    for (int room = 2; room <= 6; ++room) {
        SCOPED_TRACE("room " + std::to_string(room));
        Play(phone, "ChairLevel" + std::to_string(room), 8);
        if (HasFatalFailure()) return;
    }
}

} // namespace
