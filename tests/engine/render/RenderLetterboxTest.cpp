#include "engine/render/Letterbox.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

const Vector2 Reference{1080.0f, 1920.0f};

TEST(RenderLetterbox, FitsTheReferenceScreenCentredWithBarsOnTheSpareSides) {
    struct Case {
        int width, height;
        int x, y, w, h;
    };
    const Case cases[] = {
        {540, 960, 0, 0, 540, 960},                                      // the same shape fills the target
        {1080, 1920, 0, 0, 1080, 1920}, {1000, 1000, 218, 0, 563, 1000}, // square: bars left and right
        {1280, 720, 437, 0, 405, 720},                                   // landscape
        {600, 1400, 0, 166, 600, 1067},                                  // taller: bars above and below
    };
    for (const Case& c : cases) {
        Letterbox box(Reference, c.width, c.height);
        EXPECT_EQ(box.X(), c.x) << c.width << " x " << c.height;
        EXPECT_EQ(box.Y(), c.y) << c.width << " x " << c.height;
        EXPECT_EQ(box.Width(), c.w) << c.width << " x " << c.height;
        EXPECT_EQ(box.Height(), c.h) << c.width << " x " << c.height;
    }
    EXPECT_TRUE(Letterbox(Reference, 0, 100).IsEmpty());
    EXPECT_TRUE(Letterbox(Vector2(0.0f), 100, 100).IsEmpty());
}

TEST(RenderLetterbox, WithinARangeOfShapesTheReferenceGrowsToFillTheTarget) {
    struct Case {
        int width, height;
        Vector2 reference;
        int x, y, w, h;
    };
    const float minAspect = 0.4f, maxAspect = 0.75f;
    const Case cases[] = {
        {540, 960, {1080, 1920}, 0, 0, 540, 960},     // its own shape
        {390, 844, {1080, 2337.23f}, 0, 0, 390, 844}, // taller: the width stays, no bars
        {768, 1024, {1440, 1920}, 0, 0, 768, 1024},   // a tablet: the height stays
        {200, 600, {1080, 2700}, 0, 50, 200, 500},    // beyond the range: its tallest shape, bars
        {1280, 720, {1440, 1920}, 370, 0, 540, 720},  // landscape: a 3:4 picture between bars
    };
    for (const Case& c : cases) {
        Letterbox box(Reference, c.width, c.height, minAspect, maxAspect);
        EXPECT_NEAR(box.ReferenceSize().x, c.reference.x, 0.01f) << c.width << " x " << c.height;
        EXPECT_NEAR(box.ReferenceSize().y, c.reference.y, 0.01f) << c.width << " x " << c.height;
        EXPECT_EQ(box.X(), c.x) << c.width << " x " << c.height;
        EXPECT_EQ(box.Y(), c.y) << c.width << " x " << c.height;
        EXPECT_EQ(box.Width(), c.w) << c.width << " x " << c.height;
        EXPECT_EQ(box.Height(), c.h) << c.width << " x " << c.height;
        // The top-left corner of the window is the reference's, however tall it grew.
        Vector2 corner = box.WindowToReference({static_cast<float>(c.x), static_cast<float>(c.y)});
        EXPECT_NEAR(corner.y, c.reference.y, 0.5f) << c.width << " x " << c.height;
    }
    // A range that leaves out the reference's own shape still takes it in.
    Letterbox narrow(Reference, 540, 960, 0.3f, 0.4f);
    EXPECT_EQ(narrow.Width(), 540);
    EXPECT_EQ(narrow.Height(), 960);
}

TEST(RenderLetterbox, MapsReferencePointsToWindowPointsAndBack) {
    // A 1000 x 1000 window: the picture is 563 wide from x = 218, and fills the height.
    Letterbox box(Reference, 1000, 1000);
    struct Case {
        Vector2 reference;
        Vector2 window; // origin top-left, y down
    };
    const float sx = 563.0f / 1080.0f, sy = 1000.0f / 1920.0f;
    const Case cases[] = {
        {{0, 0}, {218, 1000}},                           // lower-left corner of the picture
        {{1080, 1920}, {218 + 563, 0}},                  // upper-right
        {{540, 960}, {218 + 540 * sx, 1000 - 960 * sy}}, // centre
        {{100, 1800}, {218 + 100 * sx, 1000 - 1800 * sy}},
    };
    for (const Case& c : cases) {
        Vector2 window = box.ReferenceToWindow(c.reference);
        EXPECT_NEAR(window.x, c.window.x, 1e-3f);
        EXPECT_NEAR(window.y, c.window.y, 1e-3f);
        Vector2 back = box.WindowToReference(c.window);
        EXPECT_NEAR(back.x, c.reference.x, 1e-2f);
        EXPECT_NEAR(back.y, c.reference.y, 1e-2f);
    }
    EXPECT_TRUE(box.ContainsWindowPoint({500, 500}));
    EXPECT_FALSE(box.ContainsWindowPoint({100, 500})) << "on the left bar";
    // A point on a bar still maps, outside the reference screen.
    EXPECT_LT(box.WindowToReference({100, 500}).x, 0.0f);
}

} // namespace
