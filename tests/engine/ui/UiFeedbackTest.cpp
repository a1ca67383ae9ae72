// What a screen does to show it reacted: buttons press in and click with a sound, screens ease in
// through a canvas group, and the sound switch mutes and says so.
#include "engine/audio/Audio.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/services/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ScreenTransition.h"
#include "engine/ui/SoundToggle.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"

using namespace Engine;
using namespace EngineTests;

namespace {

class UiFeedback : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Settings::UseMemory();
        Audio::Clear();
    }
    void TearDown() override {
        Audio::Clear();
        Settings::UseMemory();
        UiTest::TearDown();
    }
    std::vector<std::string> SoundsPlayed() const {
        std::vector<std::string> names;
        for (const SoundReport& report : Audio::Played())
            names.push_back(report.name);
        return names;
    }
};

} // namespace

TEST_F(UiFeedback, AButtonPressesInWhileHeldAndClicksWithItsSound) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* object = MakeElement("Buy", canvas, {0, 0}, {300, 300});
    object->AddComponent<Image>();
    object->GetTransform().SetLocalScale({2.0f, 2.0f, 1.0f});
    auto* button = object->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    Down({10, 10});
    EXPECT_TRUE(button->IsPressed());
    EXPECT_FLOAT_EQ(object->GetTransform().LocalScale().x, 2.0f * button->pressedScale);
    EXPECT_TRUE(Audio::Played().empty()); // the sound comes with the click, not the press
    Up({10, 10});
    EXPECT_FALSE(button->IsPressed());
    EXPECT_FLOAT_EQ(object->GetTransform().LocalScale().x, 2.0f);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(SoundsPlayed(), (std::vector<std::string>{"tap"}));

    // A press whose screen goes away before the release springs back; a silent button says nothing.
    Down({10, 10});
    object->SetActive(false);
    EXPECT_FLOAT_EQ(object->GetTransform().LocalScale().x, 2.0f);
    object->SetActive(true);
    button->clickSound.clear();
    button->OnClick();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(SoundsPlayed().size(), 1u);

    // A button that cannot be clicked neither presses in nor sounds.
    button->interactable = false;
    button->clickSound = "tap";
    Down({10, 10});
    Up({10, 10});
    EXPECT_FLOAT_EQ(object->GetTransform().LocalScale().x, 2.0f);
    EXPECT_EQ(SoundsPlayed().size(), 1u);
}

TEST_F(UiFeedback, AScreenFadesAndSlidesInOnRealTimeThenRestsInItsPlace) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* screen = MakeElement("Screen", canvas, {100, 200}, {300, 300});
    screen->SetActive(false);
    auto* transition = screen->AddComponent<ScreenTransition>();
    transition->duration = 0.25f;
    transition->offset = {0.0f, -60.0f};
    Time::SetTimeScale(0.0f); // result panels open while game time stands still

    screen->SetActive(true);
    auto* group = screen->GetComponent<CanvasGroup>();
    ASSERT_TRUE(group);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FLOAT_EQ(RectOf(*screen).anchoredPosition.y, 140.0f);
    Frame(0.1);
    EXPECT_GT(group->alpha, 0.4f); // eased out: more than the linear share
    EXPECT_LT(group->alpha, 1.0f);
    EXPECT_GT(RectOf(*screen).anchoredPosition.y, 140.0f);
    Frame(0.1);
    Frame(0.1);
    EXPECT_FALSE(transition->IsRunning());
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_FLOAT_EQ(RectOf(*screen).anchoredPosition.y, 200.0f);

    // Hidden halfway, it is put back in its place; shown again, it comes in again.
    screen->SetActive(false);
    screen->SetActive(true);
    Frame(0.05);
    screen->SetActive(false);
    EXPECT_FLOAT_EQ(RectOf(*screen).anchoredPosition.y, 200.0f);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    Time::SetTimeScale(1.0f);
}

TEST_F(UiFeedback, AScreenComingInTakesNoTapUntilItRestsAndNothingBelowGetsOne) {
    // The second of two quick taps lands on the screen that the first one brought in: it must
    // reach neither that screen's button nor whatever lies under it.
    SceneObject* canvas = MakeCanvas();
    SceneObject* under = MakeElement("Under", canvas, {0, 0}, {300, 300});
    under->AddComponent<Image>();
    int underClicks = 0;
    under->AddComponent<Button>()->onClick.AddListener([&] { ++underClicks; });
    SceneObject* screen = MakeElement("Screen", canvas, {0, 0}, {300, 300});
    screen->SetActive(false);
    screen->AddComponent<ScreenTransition>()->duration = 0.25f;
    SceneObject* object = MakeElement("Next", screen, {0, 0}, {300, 300});
    object->AddComponent<Image>();
    int clicks = 0;
    object->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });

    screen->SetActive(true);
    for (int tap = 0; tap < 3; ++tap) { // 0.1 s, 0.2 s: still coming in
        Frame(0.05);
        Tap({10, 10});
    }
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(underClicks, 0);
    Frame(0.1);
    Tap({10, 10});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(underClicks, 0);

    // Authored off, a group keeps its subtree from every press.
    screen->GetComponent<CanvasGroup>()->takesInput = false;
    Tap({10, 10});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(underClicks, 0);
}

TEST_F(UiFeedback, TheSoundSwitchMutesStoresAndLabelsTheChoice) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* object = MakeElement("Sound", canvas, {0, 0}, {200, 100});
    object->SetActive(false);
    object->AddComponent<Image>();
    object->AddComponent<Button>()->clickSound.clear();
    SceneObject* labelObject = MakeElement("Label", object, {0, 0}, {200, 100});
    auto* label = labelObject->AddComponent<Text>();
    auto* toggle = object->AddComponent<SoundToggle>();
    toggle->label = label;
    object->SetActive(true);
    EXPECT_EQ(label->text, "Sound on");

    Tap({10, 10});
    EXPECT_TRUE(Audio::Muted());
    EXPECT_EQ(Settings::GetInt("Sound", -1), 0);
    EXPECT_EQ(label->text, "Sound off");
    Tap({10, 10});
    EXPECT_FALSE(Audio::Muted());
    EXPECT_EQ(Settings::GetInt("Sound", -1), 1);
    EXPECT_EQ(label->text, "Sound on");
}

TEST(DesktopWindow, FitsTheLargest916PortraitInNinetyPercentOfTheUsableDisplay) {
    struct Case {
        Vector2 usable;
        Vector2 window;
    };
    const Case cases[] = {
        {{1366, 728}, {368, 655}},   // a small laptop, its task bar taken off
        {{1920, 1040}, {526, 936}},  // a full HD desktop
        {{2560, 1400}, {708, 1260}}, // a larger screen gets a larger window
        {{500, 2000}, {450, 800}},   // tall and narrow: the width decides
        {{100, 100}, {540, 960}},    // too small to say: the default size
    };
    for (const Case& c : cases) {
        Vector2 window = DesktopPlatform::FitWindow(c.usable, 0.9f);
        EXPECT_EQ(window, c.window) << c.usable.x << " x " << c.usable.y;
        EXPECT_LE(window.y, std::max(960.0f, c.usable.y * 0.9f));
    }
}
