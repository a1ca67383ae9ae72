/*
 * Drives buttons, images, text and the joystick the way the running program does, through pointer
 * events, fields read from JSON and calls from code. Pointer helpers queue an event and run one
 * frame, so results are checked after that frame. Handlers and listeners write to the shared
 * Calls() list, which shows both what ran and in what order. The joystick suites share a fixture
 * that builds and starts a stick, whose output is read from the stick itself, its handle and the
 * global InputAxes.
 */
#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputAxes.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"

#include <cmath>

using namespace Engine;
using namespace EngineTests;
using ::testing::ElementsAre;

namespace {

// The receiver for a listener that is named in content. A listener of that kind finds its method
// by text, so OnPress must be registered under the same name that the JSON uses.
class UiClickTarget : public Component {
public:
    void OnPress() { Calls().push_back("authored"); }
    static void Describe(TypeBuilder<UiClickTarget>& type) {
        type.Method("OnPress", &UiClickTarget::OnPress);
    }
};
// Registers the type while the program's static objects are built, before a test can look it up.
TypeRegistration<UiClickTarget, Component> clickTargetRegistration;

// Finds a registered field so that a test can read it as content would. An unknown type or field
// throws with the field's name, which fails the test clearly instead of following a null pointer.
const FieldInfo& FieldOf(const std::type_info& type, const char* name) {
    const TypeInfo* info = TypeRegistry::Find(type);
    const FieldInfo* field = info ? info->FindField(name) : nullptr;
    if (!field) throw std::runtime_error(std::string("no field ") + name);
    return *field;
}

} // namespace

using UiButton = UiTest;

// Tap goes through the event system and OnClick is called directly; both must respect the
// interactable and enabled states. The handler below has the same rectangle and is made first, so
// it lies under the button and would record a tap that fell through.
TEST_F(UiButton, OnlyAnInteractableEnabledButtonClicks) {
    SceneObject* canvas = MakeCanvas();
    MakeHandler("Below", canvas, {0, 0}, {300, 300});
    SceneObject* object = MakeElement("Buy", canvas, {0, 0}, {300, 300});
    object->AddComponent<Image>();
    auto* button = object->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    Tap({10, 10});
    button->OnClick();
    EXPECT_EQ(clicks, 2);

    button->interactable = false;
    Tap({10, 10});
    button->OnClick();
    // Swaps the reason for refusing: the button is now interactable but disabled, so the count
    // shows that each state blocks a click by itself.
    button->SetEnabled(false);
    button->interactable = true;
    button->OnClick();
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(Calls().empty()); // a swallowed click does not reach what lies beneath

    button->onClick.Invoke(); // the listeners themselves are always callable
    EXPECT_EQ(clicks, 3);
}

// A button keeps listeners from content apart from those added in code. RemoveAllListeners drops
// the second kind, so the second click reaches the authored one alone.
TEST_F(UiButton, AuthoredListenersOutliveRemoveAllListeners) {
    SceneObject* object = RectTransform::CreateObject("Buy");
    auto* button = object->AddComponent<Button>();
    auto* target = SceneObject::Create("Shop")->AddComponent<UiClickTarget>();

    std::vector<std::string> errors;
    ReadContext context;
    context.errors = &errors;
    // Stands in for the scene's lookup: the "ref" in the JSON is resolved through this function,
    // and any other id gives null.
    context.findById = [&](const std::string& id) -> Object* { return id == "shop" ? target : nullptr; };
    FieldOf(typeid(Button), "onClick")
        .read(static_cast<Object*>(button),
              Json::parse(R"([{"target": {"ref": "shop"}, "method": "OnPress"}])"), context);
    FieldOf(typeid(Button), "interactable").read(static_cast<Object*>(button), Json(true), context);
    ASSERT_TRUE(errors.empty()) << errors.front();

    button->onClick.AddListener([] { Calls().push_back("run-time"); });
    button->OnClick();
    button->onClick.RemoveAllListeners();
    button->OnClick();
    EXPECT_THAT(Calls(), ElementsAre("authored", "run-time", "authored"));
}

using UiImage = UiTest;

// Out-of-range values are clamped to 0 and 1 quietly, while NaN, which cannot be clamped by
// comparison, gives a full bar and the single warning counted here.
TEST_F(UiImage, FillAmountIsClampedByItsSetterAndWhenAuthored) {
    struct Case {
        float set;
        float expected;
    };
    const Case cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {7.0f, 1.0f}};
    auto* image = RectTransform::CreateObject("Bar")->AddComponent<Image>();
    EXPECT_EQ(image->FillAmount(), 1.0f);
    for (const Case& c : cases) {
        image->SetFillAmount(c.set);
        EXPECT_EQ(image->FillAmount(), c.expected) << c.set;
    }
    image->SetFillAmount(std::nanf(""));
    EXPECT_EQ(image->FillAmount(), 1.0f);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);

    // Reading from content must not bypass the clamp: 3.5 ends as 1. The enum is read by the name
    // of its value.
    ReadContext context;
    FieldOf(typeid(Image), "fillAmount").read(static_cast<Object*>(image), Json(3.5), context);
    EXPECT_EQ(image->FillAmount(), 1.0f);
    FieldOf(typeid(Image), "fillMethod").read(static_cast<Object*>(image), Json("Radial360"), context);
    EXPECT_EQ(image->fillMethod, Image::FillMethod::Radial360);
}

using UiWidgets = UiTest;

// Covers the forms a value takes in content: plain text and booleans, enums by name, vectors and
// colours as arrays, and assets by path.
TEST_F(UiWidgets, FieldsReadFromContent) {
    SceneObject* object = RectTransform::CreateObject("Label");
    auto* text = object->AddComponent<Text>();
    auto* outline = object->AddComponent<Outline>();
    Sprite coin;
    std::vector<std::string> errors;
    ReadContext context;
    context.errors = &errors;
    // Takes the place of the asset loader and knows one path, so the sprite field must pass the
    // path on unchanged to receive this object.
    context.loadAsset = [&](const std::string& path, std::string&) -> Object* {
        return path == "Sprites/Coin.json" ? &coin : nullptr;
    };
    // All reads share one context, so their errors gather in one list that is checked once, before
    // the values are.
    auto read = [&](const std::type_info& type, Object* instance, const char* field, const Json& value) {
        FieldOf(type, field).read(instance, value, context);
    };
    read(typeid(Text), text, "text", "Buy");
    read(typeid(Text), text, "alignment", "MiddleCenter");
    read(typeid(Text), text, "color", Json::array({1, 0, 0, 1}));
    read(typeid(Text), text, "raycastTarget", false);
    read(typeid(Outline), outline, "effectDistance", Json::array({2, -2}));
    auto* image = object->AddComponent<Image>();
    read(typeid(Image), image, "sprite", "Sprites/Coin.json");
    read(typeid(Sprite), &coin, "border", Json::array({4, 4, 4, 4}));
    read(typeid(Sprite), &coin, "name", "Coin");
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(text->text, "Buy");
    EXPECT_EQ(text->alignment, Alignment::MiddleCenter);
    EXPECT_EQ(text->color, Color::Red());
    EXPECT_FALSE(text->raycastTarget);
    EXPECT_EQ(outline->effectDistance, Vector2(2, -2));
    EXPECT_EQ(image->sprite, &coin);
    EXPECT_TRUE(coin.HasBorder());
    EXPECT_EQ(coin.Name(), "Coin");
}

namespace {

/// A 400 x 400 stick centred at (300, 300), its handle a centred child.
class UiJoystickTest : public UiTest {
protected:
    // Axes are global, so values left by another test are cleared first. The handle is added
    // before the stick and is not assigned to it: the stick finds it among its children. The frame
    // at the end starts the stick before a test presses it.
    void SetUp() override {
        UiTest::SetUp();
        InputAxes::Clear();
        SceneObject* background = MakeElement("Stick", MakeCanvas(), {100, 100}, {400, 400});
        background->AddComponent<Image>();
        SceneObject* knob = RectTransform::CreateObject("Handle", background);
        RectOf(*knob).sizeDelta = {120, 120};
        knob->AddComponent<Image>();
        handle = &RectOf(*knob);
        stick = background->AddComponent<Joystick>();
        Frame(); // started
    }
    // Both are set in SetUp and belong to the scene, not to the fixture.
    Joystick* stick = nullptr;
    RectTransform* handle = nullptr;
    // The lower-left corner at 100 plus half of the 400 side.
    static constexpr Vector2 centre{300, 300};
};

void ExpectNear(Vector2 actual, Vector2 expected, const std::string& label = {}) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << label;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << label;
}

} // namespace

using UiJoystick = UiJoystickTest;

// The value is the pointer's offset from the centre divided by the radius of 200, with its length
// limited to 1. (-60, -80) gives (-0.3, -0.4); (600, 600) is too long and is cut to length 1 along
// the same direction, about 0.707 on each axis. The handle then sits at the value times 200, so it
// stops at the edge while the pointer goes on.
TEST_F(UiJoystick, AxesFollowTheHandleAndClampAtTheEdge) {
    struct Case {
        const char* label;
        Vector2 offset;
        Vector2 value;
    };
    const float diagonal = std::sqrt(0.5f);
    const Case cases[] = {
        {"centre", {0, 0}, {0, 0}},        {"half right", {100, 0}, {0.5f, 0}},
        {"top edge", {0, 200}, {0, 1}},    {"beyond the corner", {600, 600}, {diagonal, diagonal}},
        {"far left", {-1000, 0}, {-1, 0}}, {"inside, down-left", {-60, -80}, {-0.3f, -0.4f}},
    };
    Down(centre + Vector2(0, 0));
    for (const Case& c : cases) {
        MoveTo(centre + c.offset);
        ExpectNear(stick->Value(), c.value, c.label);
        ExpectNear(handle->anchoredPosition, c.value * 200.0f, c.label);
        EXPECT_NEAR(InputAxes::Get("Horizontal"), c.value.x, 1e-4f) << c.label;
        EXPECT_NEAR(InputAxes::Get("Vertical"), c.value.y, 1e-4f) << c.label;
    }
    // The stick keeps its pointer until the release, wherever that happens, and then returns the
    // value, the handle and the axis to zero.
    Up(centre + Vector2(900, 0)); // released outside
    EXPECT_FALSE(stick->IsHeld());
    EXPECT_EQ(stick->Value(), Vector2(0, 0));
    EXPECT_EQ(handle->anchoredPosition, Vector2(0, 0));
    EXPECT_EQ(InputAxes::Get("Horizontal"), 0.0f);
}

// An offset of 6 gives 6 / 200 = 0.03. A stick that waited for drag events would still read 0
// here.
TEST_F(UiJoystick, SmallMovesBeforeADragStillMoveTheHandle) {
    Down(centre + Vector2(0, 0));   // on the handle, which hands the press to the stick
    MoveTo(centre + Vector2(6, 0)); // under the drag threshold: read from the pointer's record
    ExpectNear(stick->Value(), {0.03f, 0});
}

// Pointer 1 sets the value to 100 / 200 = 0.5. The press, move and release of pointer 2 must
// neither change that value nor let go of the stick.
TEST_F(UiJoystick, TheFirstPointerOwnsTheStick) {
    Down(centre + Vector2(100, 0), 1);
    Down(centre + Vector2(-100, 0), 2);
    MoveTo(centre + Vector2(-200, 0), 2);
    ExpectNear(stick->Value(), {0.5f, 0});
    Up(centre, 2);
    EXPECT_TRUE(stick->IsHeld());
    Up(centre, 1);
    EXPECT_FALSE(stick->IsHeld());
}

// A disabled stick must not leave its axis at 1, which would keep the input going with no release
// to end it.
TEST_F(UiJoystick, DisablingReleasesTheStick) {
    Down(centre + Vector2(200, 0));
    EXPECT_EQ(InputAxes::Get("Horizontal"), 1.0f);
    stick->SetEnabled(false);
    EXPECT_EQ(InputAxes::Get("Horizontal"), 0.0f);
    EXPECT_EQ(handle->anchoredPosition, Vector2(0, 0));
}

using UiInputAxes = UiJoystickTest;

// A value set from code is clamped like a stick's, so 4 reads as 1, and an axis nobody has set
// reads 0. The held stick covers the set value without erasing it: -100 / 200 = -0.5 while held,
// 0.75 again after the release.
TEST_F(UiInputAxes, AHeldStickWinsOverValuesSetFromCode) {
    EXPECT_EQ(InputAxes::Get("Horizontal"), 0.0f);
    InputAxes::Set("Horizontal", 0.75f);
    InputAxes::Set("Jump", 4.0f);
    EXPECT_EQ(InputAxes::Get("Horizontal"), 0.75f);
    EXPECT_EQ(InputAxes::Get("Jump"), 1.0f);
    EXPECT_EQ(InputAxes::Get("Unknown"), 0.0f);

    Down(centre + Vector2(-100, 0));
    EXPECT_EQ(InputAxes::Get("Horizontal"), -0.5f);
    Up(centre);
    EXPECT_EQ(InputAxes::Get("Horizontal"), 0.75f);

    // The axis name can change while the stick is free. The next press drives "Steer", and
    // "Horizontal" shows the value from code because no stick covers it.
    stick->horizontalAxis = "Steer";
    Down(centre + Vector2(-100, 0));
    EXPECT_EQ(InputAxes::Get("Steer"), -0.5f);
    EXPECT_EQ(InputAxes::Get("Horizontal"), 0.75f);
}

// Values set from code must not leak into the next runtime. Reading an axis between two runtimes
// is allowed and gives 0.
TEST_F(UiInputAxes, ValuesSetFromCodeGoWithTheRuntime) {
    InputAxes::Set("Vertical", 1.0f);
    runtime.reset();
    EXPECT_EQ(InputAxes::Get("Vertical"), 0.0f);
    runtime = std::make_unique<Runtime>();
    EXPECT_EQ(InputAxes::Get("Vertical"), 0.0f);
}
