/*
 * Builds small UI scenes in the render fixture, draws them and checks the resulting pixels. A
 * typical test makes a canvas, places elements by lower left corner and size in reference pixels,
 * calls Draw() and compares probe points with the expected colours. Reference y grows upwards, as
 * do the rows of a PixelBuffer, and At and Ink convert from reference to target pixels. A
 * component changed after a Draw() needs another Draw() before the change can be seen.
 */
#include "engine/camera/Camera.h"
#include "RenderFixture.h"

#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "support/ContentFolder.h"

#include <filesystem>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

using namespace Engine;
using namespace RenderTests;

namespace {

class RenderUi : public RenderTest {
protected:
    // min is the lower left corner relative to the parent, so {0, 0} puts a child in its parent's
    // lower left corner.
    Image* MakeImage(SceneObject* parent, Vector2 min, Vector2 size, const Color& color) {
        auto* image = MakeElement("Image", parent, min, size)->AddComponent<Image>();
        image->color = color;
        return image;
    }
    std::array<uint8_t, 4> At(const PixelBuffer& pixels, Vector2 reference) const {
        return ReferencePixel(pixels, reference);
    }
    /// Target pixels inside (or, with outside, beyond margin of) a reference rectangle that differ
    /// from the background.
    int Ink(const PixelBuffer& pixels, const Rect& rect, bool outside, float margin = 4.0f) const {
        // Only the outside count uses the margin. For a rectangle from 100 to 700 and a margin of
        // 4, it looks below 96 and from 704 on, so rounded or smoothed edges in the band between
        // are not reported as spilled ink.
        Vector2 lo = PixelAt(rect.min - margin), hi = PixelAt(rect.Max() + margin);
        Vector2 in0 = PixelAt(rect.min), in1 = PixelAt(rect.Max());
        int count = 0;
        for (int y = 0; y < pixels.Height(); ++y) {
            for (int x = 0; x < pixels.Width(); ++x) {
                // Half-open on purpose: two rectangles that share an edge never count the same
                // pixel twice, which the left and right halves in the text test rely on.
                bool inside = x >= in0.x && x < in1.x && y >= in0.y && y < in1.y;
                bool beyond = x < lo.x || x >= hi.x || y < lo.y || y >= hi.y;
                if ((outside ? beyond : inside) && !Near(pixels.At(x, y), Bytes(Background), 8)) ++count;
            }
        }
        return count;
    }
};

constexpr Color Blue{0.1f, 0.2f, 0.9f, 1.0f};

TEST_F(RenderUi, HorizontalFillOfHalfCoversTheLeftHalfOfTheRectOnly) {
    SceneObject* canvas = MakeCanvas();
    Image* bar = MakeImage(canvas, {100, 1000}, {600, 200}, Blue);
    bar->fillMethod = Image::FillMethod::Horizontal;
    // Half of 600 is 300, so the fill ends at x = 100 + 300 = 400. The probes at 390 and 410 keep
    // 10 reference pixels away from that edge, and the rows at 1010 and 1190 keep as far from the
    // bottom and the top.
    bar->SetFillAmount(0.5f);
    PixelBuffer pixels = Draw();
    for (float y : {1010.0f, 1100.0f, 1190.0f}) {
        for (float x : {110.0f, 250.0f, 390.0f})
            EXPECT_TRUE(Near(At(pixels, {x, y}), Bytes(Blue))) << x << ", " << y;
        for (float x : {410.0f, 550.0f, 690.0f})
            EXPECT_TRUE(Near(At(pixels, {x, y}), Bytes(Background))) << x << ", " << y;
    }
    EXPECT_EQ(Ink(pixels, Rect({100, 1000}, {600, 200}), true), 0);
}

TEST_F(RenderUi, RadialFillIsDrawnClockwiseFromTheBottom) {
    SceneObject* canvas = MakeCanvas();
    Image* dial = MakeImage(canvas, {340, 760}, {400, 400}, Blue); // centred on (540, 960)
    dial->fillMethod = Image::FillMethod::Radial360;
    // A quarter turn clockwise from the bottom sweeps the lower left quadrant, x 340 to 540 and y
    // 760 to 960. Each probe lies 140 from the centre on both axes; a counterclockwise fill would
    // colour (680, 820) instead.
    dial->SetFillAmount(0.25f);
    PixelBuffer pixels = Draw();
    EXPECT_TRUE(Near(At(pixels, {400, 820}), Bytes(Blue)));        // lower left
    EXPECT_TRUE(Near(At(pixels, {680, 820}), Bytes(Background)));  // lower right
    EXPECT_TRUE(Near(At(pixels, {400, 1100}), Bytes(Background))); // upper left
}

TEST_F(RenderUi, TextLeavesInkInItsRectangleAndNowhereElse) {
    SceneObject* canvas = MakeCanvas();
    Rect box({100, 1400}, {880, 160});
    auto* text = MakeElement("Label", canvas, box.min, box.size)->AddComponent<Text>();
    text->text = "Coins: 120";
    text->fontSize = 72;
    text->color = Color::White();
    text->alignment = Alignment::MiddleCenter;
    PixelBuffer pixels = Draw();
    EXPECT_GT(Ink(pixels, box, false), 400);
    EXPECT_EQ(Ink(pixels, box, true), 0);

    // Centred: as much ink left of the middle as right of it, within a glyph's slack.
    int left = Ink(pixels, Rect(box.min, {box.size.x / 2, box.size.y}), false);
    // The right half starts at x = 100 + 440 = 540, exactly where the left half stops.
    int right = Ink(pixels, Rect(box.min + Vector2(box.size.x / 2, 0), {box.size.x / 2, box.size.y}), false);
    // The slack is a fifth of the total: with 1000 inked pixels the halves may differ by up to
    // 200.
    EXPECT_NEAR(left, right, (left + right) * 0.2);

    // The font size is in reference pixels: doubling it roughly quadruples the ink.
    text->fontSize = 36;
    // left + right still holds the ink at size 72, so the ratio compares 72 with 36: twice the
    // width times twice the height is 4. Anything from 3 to 5 passes, as stroke edges do not scale
    // exactly.
    int small = Ink(Draw(), box, false);
    EXPECT_NEAR(static_cast<double>(left + right) / small, 4.0, 1.0);
}

TEST_F(RenderUi, OutlineDrawsTheGraphicOffsetInItsColourBeneathIt) {
    SceneObject* canvas = MakeCanvas();
    Image* image = MakeImage(canvas, {300, 900}, {400, 200}, Blue);
    auto* outline = image->GetSceneObject().AddComponent<Outline>();
    outline->effectColor = Color(1, 0, 0, 1);
    outline->effectDistance = {12, -12};
    PixelBuffer pixels = Draw();
    EXPECT_TRUE(Near(At(pixels, {500, 1000}), Bytes(Blue))) << "the graphic lies on top";
    // The image spans x 300 to 700 and y 900 to 1100, and each rim point lies 6 outside one edge,
    // within the offset of 12. All four sides must be red, although effectDistance names a single
    // diagonal.
    for (Vector2 rim : {Vector2(294, 1000), Vector2(706, 1000), Vector2(500, 894), Vector2(500, 1106)})
        EXPECT_TRUE(Near(At(pixels, rim), {255, 0, 0, 255})) << rim.x << ", " << rim.y;
    // 20 left of the image, so beyond the reach of the 12 pixel offset.
    EXPECT_TRUE(Near(At(pixels, {280, 1000}), Bytes(Background)));

    outline->SetEnabled(false);
    EXPECT_TRUE(Near(At(Draw(), {294, 1000}), Bytes(Background)));
}

TEST_F(RenderUi, CanvasesStackBySortOrderAndElementsByHierarchy) {
    SceneObject* top = MakeCanvas(5);
    SceneObject* bottom = MakeCanvas(0); // later in the scene, but lower in order
    MakeImage(top, {0, 0}, {200, 200}, Color(1, 0, 0, 1));
    MakeImage(bottom, {0, 0}, {400, 400}, Color(0, 1, 0, 1));
    // In one canvas: a later sibling over an earlier one, a child over its parent.
    Image* parent = MakeImage(bottom, {500, 500}, {300, 300}, Color(0, 0, 1, 1));
    MakeImage(&parent->GetSceneObject(), {0, 0}, {100, 100}, Color(1, 1, 0, 1)); // relative to the parent
    // Spans x 700 to 1000 and so overlaps the parent image, which ends at 800. The probe at (750,
    // 650) lies in that overlap and shows which sibling is on top.
    MakeImage(bottom, {700, 500}, {300, 300}, Color(1, 0, 1, 1));
    PixelBuffer pixels = Draw();
    // Both canvases cover (100, 100), so red here proves the sort order; drawing in scene order
    // would give green. (300, 300) is outside the 200 pixel red square.
    EXPECT_TRUE(Near(At(pixels, {100, 100}), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(pixels, {300, 300}), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At(pixels, {550, 550}), {255, 255, 0, 255}));
    EXPECT_TRUE(Near(At(pixels, {650, 650}), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(At(pixels, {750, 650}), {255, 0, 255, 255}));

    // A hidden element and a disabled canvas draw nothing.
    parent->GetSceneObject().SetActive(false);
    top->GetComponent<Canvas>()->SetEnabled(false);
    pixels = Draw();
    EXPECT_TRUE(Near(At(pixels, {100, 100}), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At(pixels, {550, 550}), Bytes(Background)));
}

TEST_F(RenderUi, SpriteImagesShowTheirPictureTintedAndTheRightWayUp) {
    EngineTests::ContentFolder content;
    PixelBuffer picture(4, 4); // bottom row first: lower half white, upper half green
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            picture.Set(x, y,
                        y < 2 ? std::array<uint8_t, 4>{255, 255, 255, 255}
                              : std::array<uint8_t, 4>{0, 255, 0, 255});
    std::filesystem::create_directories(content.Root() + "/Textures/UI");
    ASSERT_TRUE(picture.WritePng(content.Root() + "/Textures/UI/Badge.png"));
    // The image is handed the address of this local, so the sprite has to be alive at every Draw()
    // that uses it.
    Sprite sprite;
    sprite.texture = "Textures/UI/Badge.png";

    SceneObject* canvas = MakeCanvas();
    Image* image = MakeImage(canvas, {200, 600}, {400, 400}, Color(1, 0.5f, 1, 1));
    image->sprite = &sprite;
    PixelBuffer pixels = Draw();
    // The tint multiplies each channel: white becomes (255, 128, 255) and green (0, 128, 0). The
    // image's middle is at y = 800, so a picture drawn upside down would swap the results at 700
    // and 900.
    EXPECT_TRUE(Near(At(pixels, {400, 700}), {255, 128, 255, 255}));
    EXPECT_TRUE(Near(At(pixels, {400, 900}), {0, 128, 0, 255}));

    // A sprite whose file is missing draws as a plain rectangle, with one error.
    Sprite missing;
    missing.texture = "Textures/UI/None.png";
    image->sprite = &missing;
    pixels = Draw();
    // Drawn a second time so that an error repeated on every frame would raise the count above
    // one.
    Draw();
    EXPECT_TRUE(Near(At(pixels, {400, 900}), {255, 128, 255, 255}));
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
}

TEST_F(RenderUi, TallerAndWiderTargetsAreFilledAndShapesBeyondGetBars) {
    // A colour of their own lets the bars be told from the blue image.
    Settings().barColor = Color(0, 0, 0, 1);
    SceneObject* canvas = MakeCanvas();
    // Anchored to the corners: it covers whatever screen the canvas grows to.
    Image* all = MakeImage(canvas, {0, 0}, {0, 0}, Blue);
    auto* rect = ComponentCast::To<RectTransform>(&all->GetTransform());
    rect->SetAnchors({0, 0}, {1, 1});
    rect->sizeDelta = {0, 0};
    rect->anchoredPosition = {0, 0};
    struct Case {
        int width, height;
        Vector2 reference; // the canvas's size in reference pixels
        bool bars;
    };
    // The shorter fit sets the scale. 270 wide gives 1080 / 270 = 4 and 585 * 4 = 2340; 400 high
    // gives 1920 / 400 = 4.8 and 300 * 4.8 = 1440. In the square target a 3:4 picture is 405 x
    // 540, leaving 135 columns for bars; in 200 x 600 the picture is 200 x 500, leaving 100 rows.
    const Case cases[] = {
        {270, 585, {1080, 2340}, false}, // a 9:19.5 phone: taller
        {300, 400, {1440, 1920}, false}, // a 3:4 tablet: wider
        {540, 540, {1440, 1920}, true},  // beyond the tablets: a 3:4 picture between bars
        {200, 600, {1080, 2700}, true},  // beyond the tallest phones: bars above and below
    };
    for (const Case& c : cases) {
        // The platform is restarted with each size while the canvas and image stay the same, so
        // the layout itself has to follow the new target.
        ASSERT_TRUE(platform->Start(c.width, c.height));
        PixelBuffer pixels = Draw();
        Letterbox box = platform->GetLetterbox();
        Vector2 size = canvas->GetComponent<Canvas>()->Size();
        EXPECT_NEAR(size.x, c.reference.x, 1.0f) << c.width << " x " << c.height;
        EXPECT_NEAR(size.y, c.reference.y, 1.0f) << c.width << " x " << c.height;
        EXPECT_EQ(Camera::ScreenSize(), glm::round(box.ReferenceSize())) << "the cameras see the same screen";
        // Opposite corners of the picture area; X() + Width() would already be the first column
        // past it, hence the - 1 in the next check.
        EXPECT_TRUE(Near(pixels.At(box.X(), box.Y()), Bytes(Blue)));
        EXPECT_TRUE(Near(pixels.At(box.X() + box.Width() - 1, box.Y() + box.Height() - 1), Bytes(Blue)));
        bool bars = box.Width() < c.width || box.Height() < c.height;
        EXPECT_EQ(bars, c.bars) << c.width << " x " << c.height;
        if (bars) {
            EXPECT_TRUE(Near(pixels.At(0, 0), {0, 0, 0, 255})) << c.width << " x " << c.height;
        }
    }
}

TEST_F(RenderUi, ScreenshotIsAPngWithTheTopRowFirst) {
    SceneObject* canvas = MakeCanvas();
    MakeImage(canvas, {0, 1820}, {1080, 100}, Color(1, 0, 0, 1)); // a band along the top
    PixelBuffer pixels = Draw();
    // The process id keeps test processes running side by side from writing the same file.
    std::string path =
        (std::filesystem::temp_directory_path() / ("velmora-shot-" + std::to_string(::getpid()) + ".png"))
            .string();
    ASSERT_TRUE(platform->WriteScreenshot(path));
    int width = 0, height = 0, channels = 0;
    // The final 4 makes stb_image convert to four channels whatever the file holds, and fileAt's
    // stride depends on it.
    unsigned char* file = stbi_load(path.c_str(), &width, &height, &channels, 4);
    // Removed before the check on the result, so a failed load leaves no file behind; the pixels
    // are already in memory.
    std::filesystem::remove(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(width, Width);
    EXPECT_EQ(height, Height);
    auto fileAt = [&](int x, int row) {
        const unsigned char* p = file + (static_cast<size_t>(row) * width + x) * 4;
        return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(Near(fileAt(10, 0), {255, 0, 0, 255})) << "the file's first row is the top of the screen";
    EXPECT_TRUE(Near(fileAt(10, height - 1), Bytes(Background)));
    // Row 300 from the top is row Height - 1 - 300 from the bottom. PNG is lossless, so the
    // comparison is exact.
    EXPECT_EQ(fileAt(200, 300), pixels.At(200, Height - 1 - 300));
    stbi_image_free(file);
}

} // namespace
