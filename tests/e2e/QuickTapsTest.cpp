// Two quick taps on a stage's next button, as a hurried player gives them: the second lands on the
// screen the first brought in, and must neither press a button there nor skip a stage.
#include "Velmora/Presenter/GUI/RootGUI.h"
#include "support/ShippedGameFixture.h"

#include "engine/core/Scene.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using Engine::SceneObject;
using Engine::Vector2;

namespace {

constexpr double FrameSeconds = 1.0 / 60.0;
const std::vector<std::string> StageScreens = {"OrderScreen", "ShopScreen", "PaintingScreen", "FinalScreen"};

/// The gap between the two taps' presses, in milliseconds.
class QuickTaps : public GameTests::ShippedGameTest, public ::testing::WithParamInterface<int> {
protected:
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            runtime->Step(FrameSeconds);
            for (const std::string& name : StageScreens) {
                SceneObject* screen = runtime->ActiveScene().Find("GUI/Screens/" + name);
                bool shown = screen && screen->ActiveInHierarchy();
                if (shown && !_shown[name]) _entered.push_back(name);
                _shown[name] = shown;
            }
        }
    }
    /// Presses of about 50 ms each, the second press GetParam() ms after the first.
    void DoubleTap(const std::string& path) {
        SceneObject* button = runtime->ActiveScene().Find(path);
        ASSERT_NE(button, nullptr) << path;
        Vector2 point;
        ASSERT_TRUE(Engine::ScenarioRunner::ScreenPointOf(*button, point)) << path;
        const int gap = std::max(2, static_cast<int>(GetParam() / 1000.0 / FrameSeconds + 0.5));
        const int held = std::min(3, gap - 1);
        Engine::EventSystem* events = Engine::EventSystem::Current();
        for (int tap = 0; tap < 2; ++tap) {
            events->PointerDown(0, point);
            Frames(held);
            events->PointerUp(0, point);
            Frames(tap == 0 ? gap - held : 1);
        }
    }

    std::map<std::string, bool> _shown;
    std::vector<std::string> _entered;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Gaps, QuickTaps, ::testing::Values(30, 60, 90, 120),
                         [](const auto& info) { return std::to_string(info.param) + "ms"; });

TEST_P(QuickTaps, EveryStageIsEnteredOnceWhenItsNextButtonIsTappedTwice) {
    Engine::Random::Seed(1);
    runtime->LoadScene("ChairLevel1");
    Frames(20);
    // The order stage is entered before the first frame, under the menu.
    EXPECT_TRUE(_shown["OrderScreen"]);
    EXPECT_FALSE(_shown["ShopScreen"]);
    _entered.clear();
    DoubleTap("Canvas/Menu/StartButton");
    Frames(30);
    EXPECT_TRUE(_entered.empty()) << ::testing::PrintToString(_entered);
    DoubleTap("GUI/Screens/OrderScreen/ConfirmButton");
    Frames(60);
    EXPECT_EQ(_entered, (std::vector<std::string>{"ShopScreen"}));
    DoubleTap("GUI/Screens/ShopScreen/NextButton");
    Frames(60);
    // Still painting: the second tap did not end the stage with nothing painted.
    EXPECT_EQ(_entered, (std::vector<std::string>{"ShopScreen", "PaintingScreen"}));
    DoubleTap("GUI/Screens/PaintingScreen/NextStageButton");
    Frames(30);
    EXPECT_EQ(_entered, (std::vector<std::string>{"ShopScreen", "PaintingScreen", "FinalScreen"}));

    // Where a stage's screen has buttons, none of them lies under a button of the stage before:
    // a screen that has come in takes the second of two taps slower than its way in.
    const std::vector<std::pair<std::string, std::vector<std::string>>> buttons = {
        {"OrderScreen", {"ConfirmButton"}},
        {"ShopScreen", {"BuyButton", "NextButton"}},
        {"PaintingScreen", {"NextPartButton", "NextStageButton"}},
    };
    for (size_t stage = 1; stage < buttons.size(); ++stage) {
        for (const std::string& before : buttons[stage - 1].second) {
            for (const std::string& after : buttons[stage].second) {
                const std::string screens = "GUI/Screens/";
                auto rect = [&](const std::string& screen, const std::string& name) {
                    SceneObject* object = runtime->ActiveScene().Find(screens + screen + "/" + name);
                    EXPECT_NE(object, nullptr) << screen << "/" << name;
                    return object ? static_cast<Engine::RectTransform&>(object->GetTransform()).ScreenRect()
                                  : Engine::Rect{};
                };
                Engine::Rect a = rect(buttons[stage - 1].first, before);
                Engine::Rect b = rect(buttons[stage].first, after);
                bool overlap =
                    a.min.x < b.Max().x && b.min.x < a.Max().x && a.min.y < b.Max().y && b.min.y < a.Max().y;
                EXPECT_FALSE(overlap) << buttons[stage].first << "/" << after << " lies under "
                                      << buttons[stage - 1].first << "/" << before;
            }
        }
    }
    EXPECT_EQ(Engine::Log::Count(Engine::LogLevel::Error), 0u);
}
