// The painting test scene played from a script: dragging on the screen moves the spray can over
// the chair and sprays the seat of pass 0 in the chosen colour.
#include "Velmora/Presenter/DetailPart.h"
#include "Velmora/Presenter/PaintingTestSetup.h"
#include "support/ShippedGameFixture.h"

#include "engine/data/SceneCatalog.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/render/PixelBuffer.h"
#include "engine/scenario/ScenarioRunner.h"

#include <filesystem>
#include <unistd.h>

using Engine::Log;
using Engine::LogLevel;
using Json = nlohmann::json;

namespace {

class PaintingScenario : public GameTests::ShippedGameTest {
protected:
    void TearDown() override {
        ShippedGameTest::TearDown();
        std::error_code error;
        std::filesystem::remove(pngPath, error);
    }
    std::string pngPath =
        (std::filesystem::temp_directory_path() / ("velmora-seat-" + std::to_string(::getpid()) + ".png"))
            .string();
};

struct Rgba {
    int r, g, b;
};

} // namespace

TEST_F(PaintingScenario, DraggingTheCanSpraysAStripeAcrossTheSeatInTheChosenColour) {
    Engine::Trace trace(*runtime);
    Engine::ScenarioRunner runner(*runtime, trace, 1.0 / 60.0);
    runtime->LoadScene("PaintingTest");
    ASSERT_TRUE(runner.LoadFile(std::string(VELMORA_SOURCE_DIR) + "/tests/e2e/scripts/painting.script"));
    ASSERT_TRUE(runner.Run()) << ::testing::PrintToString(runner.Errors());

    // The seat is in pass 0: paintable, and its counter has seen the stripe.
    auto inspected = trace.OfKind("inspect");
    ASSERT_EQ(inspected.size(), 1u);
    EXPECT_EQ(inspected[0]["layer"], 6);
    Engine::SceneObject* seat = runtime->ActiveScene().Find("WorkingPoint/Chair/Seats/SeatClassic/Seat");
    ASSERT_NE(seat, nullptr);
    auto* part = seat->GetComponent<Velmora::Presenter::DetailPart>();
    ASSERT_NE(part, nullptr);
    EXPECT_GT(part->ChangeCounter()->PaintedRatio(), 0.1f);
    EXPECT_LT(part->ChangeCounter()->PaintedRatio(), 1.0f);

    // The chair reported the pass's mean as it rose.
    auto* setup = runtime->ActiveScene().FindFirst<Velmora::Presenter::PaintingTestSetup>();
    ASSERT_NE(setup, nullptr);
    EXPECT_GT(setup->LastRatio(), 0.05f);
    int reports = 0;
    for (const Json& entry : trace.OfKind("log"))
        reports += entry["text"].get<std::string>().rfind("PaintingTestSetup: ratio ", 0) == 0 ? 1 : 0;
    EXPECT_GE(reports, 1);

    // The texture as a picture: a stripe of the chosen colour on white, nothing else.
    ASSERT_TRUE(seat->GetComponent<Engine::PaintableTexture>()->Texture().WritePng(pngPath));
    const Engine::PixelBuffer picture = Engine::PixelBuffer::LoadPng(pngPath);
    ASSERT_FALSE(picture.IsEmpty());
    const int width = picture.Width(), height = picture.Height();
    const Rgba chosen{230, 38, 26}; // (0.9, 0.15, 0.1), authored in the scene
    int painted = 0, white = 0, other = 0, paintedRows = 0;
    for (int y = 0; y < height; ++y) {
        int rowPainted = 0;
        for (int x = 0; x < width; ++x) {
            const auto p = picture.At(x, y);
            auto near = [&](Rgba c) {
                return std::abs(p[0] - c.r) <= 3 && std::abs(p[1] - c.g) <= 3 && std::abs(p[2] - c.b) <= 3;
            };
            if (near(chosen))
                ++rowPainted;
            else if (near({255, 255, 255}))
                ++white;
            else
                ++other; // the soft rim of the brush
        }
        painted += rowPainted;
        paintedRows += rowPainted > 0 ? 1 : 0;
    }
    EXPECT_GT(painted, width * height / 50);
    EXPECT_GT(white, painted); // a stripe, not a flood
    EXPECT_LT(other, painted);
    EXPECT_LT(paintedRows, height / 2);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0u);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}
