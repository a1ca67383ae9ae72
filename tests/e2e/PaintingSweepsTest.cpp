// How much spraying each painting pass asks of a player: on every chair, steady sweeps of the
// can across its whole width reach the next-part threshold of every pass within about ten, and
// the first pass from the can's starting height within one.
#include "Template/EventData.h"
#include "Velmora/Model/BuildingUnitConfigData.h"
#include "Velmora/Model/ConfigDataSO.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/DetailPart.h"
#include "Velmora/Presenter/Spraycan.h"
#include "Velmora/Systems/BuildingUnitProvider.h"
#include "support/ShippedGameFixture.h"

#include "engine/camera/Camera.h"
#include "engine/core/Scene.h"
#include "engine/paint/PaintChangeCounter.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/services/Random.h"
#include "engine/ui/EventSystem.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Engine::SceneObject;
using Engine::Vector2;

namespace {

constexpr double FrameSeconds = 1.0 / 60.0;
const std::string Screen = "GUI/Screens/PaintingScreen/";
const char* const Chairs[] = {"Chair1", "Chair2", "Chair3", "BarStool", "RockingChair", "GardenChair"};
constexpr int Passes = 3;
/// About ten steady sweeps for a pass; one for the first from where the can starts.
constexpr int MostSweeps = 10;

class PaintingSweeps : public GameTests::ShippedGameTest, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        if (_units) const_cast<Velmora::Model::BuildingUnitConfigData&>(*_units).buildingUnits = _authored;
        ShippedGameTest::TearDown();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            runtime->Step(FrameSeconds);
    }
    void Play(const std::string& script) {
        Engine::Trace trace(*runtime);
        Engine::ScenarioRunner runner(*runtime, trace, FrameSeconds);
        ASSERT_TRUE(runner.Load(script)) << ::testing::PrintToString(runner.Errors());
        ASSERT_TRUE(runner.Run()) << ::testing::PrintToString(runner.Errors());
    }
    /// The level with only this chair to draw, straight to painting with the chair as it came.
    void Open(const std::string& chair) {
        auto* config = Velmora::Model::ConfigDataSO<Velmora::Model::BuildingUnitConfigData>::Instance();
        ASSERT_TRUE(config);
        _units = &config->Data();
        _authored = _units->buildingUnits;
        auto& units = const_cast<Velmora::Model::BuildingUnitConfigData&>(*_units).buildingUnits;
        std::erase_if(units,
                      [&](const auto& unit) { return !unit || unit->GetSceneObject().Name() != chair; });
        ASSERT_EQ(units.size(), 1u) << chair;
        Engine::Random::Seed(2);
        runtime->LoadScene("ChairLevel1");
        Frames(1);
        Play("frames 20\ntap Canvas/Menu/StartButton\nframes 30\ntap GUI/Screens/OrderScreen/ConfirmButton\n"
             "frames 60\ntap GUI/Screens/ShopScreen/NextButton\nframes 70\n");
        can = runtime->ActiveScene().FindFirst<Velmora::Presenter::Spraycan>();
        ASSERT_NE(can, nullptr);
    }
    Vector2 CanOnScreen() {
        Engine::Camera* camera = Engine::Camera::Main();
        Engine::Vector3 screen = camera->WorldToScreenPoint(can->GetTransform().Position());
        return Vector2(screen.x, screen.y) * (1080.0f / Engine::Camera::ScreenSize().x);
    }
    /// Finger pixels for a move of the can's local position by one unit.
    float PixelsPerUnit() const {
        EventData* input = EventData::McThis.Get();
        return 1.0f / (can->speed * (input ? input->Speed : 1.0f));
    }
    /// Press on the can, bring it to the height, then across to the other side at a steady pace
    /// (about 750 px a second), stopping short of the side so the view does not turn; release.
    void Sweep(float height) {
        Engine::EventSystem* events = Engine::EventSystem::Current();
        Vector2 finger = CanOnScreen();
        events->PointerDown(0, finger);
        Frames(1);
        const Engine::Vector3 local = can->GetTransform().LocalPosition();
        const float ppu = PixelsPerUnit();
        const float up = (height - local.y) * ppu;
        const float toLeft = can->positionThresholdX.first + 0.01f - local.x;
        const float toRight = can->positionThresholdX.second - 0.01f - local.x;
        const float across = (std::abs(toLeft) > std::abs(toRight) ? toLeft : toRight) * ppu;
        auto move = [&](Vector2 by) {
            const int frames = std::max(1, static_cast<int>(std::ceil(glm::length(by) / 12.5f)));
            const Vector2 from = finger;
            for (int i = 1; i <= frames; ++i) {
                finger = from + by * (static_cast<float>(i) / static_cast<float>(frames));
                events->PointerMove(0, finger);
                Frames(1);
            }
        };
        move({0.0f, up});
        move({across, 0.0f});
        events->PointerUp(0, finger);
        Frames(1);
    }
    static float Progress(const Velmora::Presenter::BuildingUnit& chair) {
        float sum = 0.0f;
        int count = 0;
        for (const auto& counter : chair.ChangeCounters()) {
            if (!counter) continue;
            sum += counter->PaintedRatio();
            ++count;
        }
        return count ? sum / static_cast<float>(count) : 0.0f;
    }
    static std::string Parts(const Velmora::Presenter::BuildingUnit& chair) {
        std::string text;
        const auto& parts = chair.PreparedParts();
        const auto& counters = chair.ChangeCounters();
        for (size_t i = 0; i < parts.size() && i < counters.size(); ++i) {
            if (!parts[i] || !counters[i]) continue;
            char ratio[16];
            std::snprintf(ratio, sizeof ratio, "%.3f", counters[i]->PaintedRatio());
            text += " " + parts[i]->GetSceneObject().Path() + "=" + ratio;
        }
        return text;
    }
    bool NextPartShown() {
        SceneObject* button = runtime->ActiveScene().Find(Screen + "NextPartButton");
        return button && button->ActiveInHierarchy();
    }

    Velmora::Presenter::Spraycan* can = nullptr;
    const Velmora::Model::BuildingUnitConfigData* _units = nullptr;
    std::vector<Engine::Ref<Velmora::Presenter::BuildingUnit>> _authored;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Chairs, PaintingSweeps, ::testing::Range(0, 6),
                         [](const auto& info) { return std::string(Chairs[info.param]); });

TEST_P(PaintingSweeps, EveryPassReachesTheNextPartWithinAboutTenSteadySweeps) {
    Open(Chairs[GetParam()]);
    const float start = can->GetTransform().LocalPosition().y;
    const float low = can->positionThresholdY.first, high = can->positionThresholdY.second;
    // From where the can is, then a step up, a step down, two up, two down, ...: a player looking
    // for the parts of the pass.
    std::vector<float> heights{start};
    const float step = (high - low) / 6.0f;
    for (int k = 1; heights.size() < static_cast<size_t>(MostSweeps); ++k) {
        for (float sign : {1.0f, -1.0f}) {
            const float h = start + sign * step * static_cast<float>(k);
            if (h >= low && h <= high && heights.size() < static_cast<size_t>(MostSweeps))
                heights.push_back(h);
        }
        if (k > 12) heights.push_back(start);
    }
    auto* chair = Velmora::Systems::BuildingUnitProvider::ProvidedUnit().Get();
    ASSERT_TRUE(chair);
    for (int pass = 0; pass < Passes; ++pass) {
        int sweeps = 0;
        while (!NextPartShown() && sweeps < MostSweeps) {
            Sweep(heights[static_cast<size_t>(sweeps)]);
            ++sweeps;
            for (int frame = 0; frame < 40 && !NextPartShown(); ++frame) // the counters poll every 0.5 s
                Frames(1);
        }
        std::printf("[ sweeps   ] %s pass %d: %d sweeps, progress %.3f\n", Chairs[GetParam()], pass, sweeps,
                    Progress(*chair));
        EXPECT_TRUE(NextPartShown()) << Chairs[GetParam()] << " pass " << pass << " after " << sweeps
                                     << " sweeps, progress " << Progress(*chair) << ":" << Parts(*chair);
        if (pass == 0) {
            EXPECT_LE(sweeps, 1) << "from the can's starting height";
        }
        if (!NextPartShown()) return;
        Play("tap " + Screen + "NextPartButton\nframes 2\n");
    }
}
