// Rectangle sums for drawing only what shows: what an area leaves once holes are taken out must
// be every point outside the holes exactly once, and a cover's whole pixels must lie inside it.
#include "engine/render/PixelRects.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// The upper edges are excluded, so a point on the border between two touching rectangles counts
// once, not twice.
int Hits(const std::vector<Rect>& rects, Vector2 point) {
    int hits = 0;
    for (const Rect& rect : rects) {
        Vector2 high = rect.Max();
        hits += point.x >= rect.min.x && point.x < high.x && point.y >= rect.min.y && point.y < high.y;
    }
    return hits;
}

TEST(PixelRects, SubtractLeavesEveryPointOutsideTheHolesOnce) {
    struct Case {
        const char* name;
        std::vector<Rect> holes;
    };
    // The edges of the area and of the holes are whole numbers, so the pixel centres tested below
    // never fall on an edge.
    const Rect area({0, 0}, {40, 30});
    const Case cases[] = {
        {"no hole", {}},
        {"inside", {Rect({10, 10}, {5, 5})}},
        {"across an edge", {Rect({-5, 20}, {50, 4})}},
        {"the whole area and more", {Rect({-1, -1}, {50, 50})}},
        {"outside", {Rect({50, 50}, {5, 5})}},
        {"overlapping holes", {Rect({5, 5}, {20, 10}), Rect({15, 8}, {20, 15}), Rect({0, 25}, {40, 5})}},
        {"empty hole", {Rect({5, 5}, {0, 10})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Rect> left = PixelRects::Subtract(area, c.holes);
        // The grid reaches beyond the 40 x 30 area on every side, which also catches pieces that
        // stick out of it.
        for (int y = -2; y < 34; ++y) {
            for (int x = -2; x < 44; ++x) {
                Vector2 point(x + 0.5f, y + 0.5f);
                bool shown = area.Contains(point) && Hits(c.holes, point) == 0;
                // Zero where one is expected means a gap; two means overlapping pieces, which
                // would draw the same pixel twice.
                ASSERT_EQ(Hits(left, point), shown ? 1 : 0) << "at " << x << ", " << y;
            }
        }
    }
}

TEST(PixelRects, InnerKeepsTheWholePixelsInsideAfterScalingAndTheMargin) {
    struct Case {
        const char* name;
        Rect rect;
        Vector2 scale;
        float margin;
        std::vector<Rect> inner;
    };
    // Scaling comes first, then the margin in scaled pixels, then rounding inwards. With the
    // margin row, x runs 10 to 110, scaled 5 to 55, shrunk by 2 to 7 to 53, so the width is 46. In
    // the last row y runs 0 to 3 and shrinks to 2 to 1, so nothing is left.
    const Case cases[] = {
        {"on whole pixels", Rect({2, 3}, {10, 4}), Vector2(1.0f), 0.0f, {Rect({2, 3}, {10, 4})}},
        {"cut pixels dropped", Rect({2.5f, 3.2f}, {10, 4}), Vector2(1.0f), 0.0f, {Rect({3, 4}, {9, 3})}},
        {"scaled", Rect({10, 10}, {100, 50}), Vector2(0.5f, 0.25f), 0.0f, {Rect({5, 3}, {50, 12})}},
        {"with a margin", Rect({10, 10}, {100, 50}), Vector2(0.5f), 2.0f, {Rect({7, 7}, {46, 21})}},
        {"too thin for the margin", Rect({0, 0}, {100, 6}), Vector2(0.5f), 2.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PixelRects::Inner({c.rect}, c.scale, c.margin), c.inner);
    }
}

} // namespace
