/*
 * Checks the triangles and glyph quads that make up the interface as plain vertex lists, with no
 * renderer involved. The geometry tests append to an empty vector and then measure it with Area
 * and Covers, which read three vertices per triangle. The layout tests run in a fixture that loads
 * the font and takes its atlas before each body, and they judge a layout by the bounds and top
 * edges of its quads. Positions have y pointing up throughout, so an upper alignment means a
 * larger y.
 */
#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"
#include "engine/render/UiGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace Engine;

namespace {

// Half the absolute cross product is summed, so the winding does not matter but overlapping
// triangles count twice. That is why an exact area also shows that pieces do not overlap.
float Area(const std::vector<UiVertex>& triangles) {
    float area = 0.0f;
    // Comparing i + 2 with the size keeps the unsigned arithmetic from wrapping on an empty list,
    // which gives an area of 0.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        Vector2 a = triangles[i].position, b = triangles[i + 1].position, c = triangles[i + 2].position;
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

// Whether a point is covered by any triangle.
bool Covers(const std::vector<UiVertex>& triangles, Vector2 p) {
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        Vector2 a = triangles[i].position, b = triangles[i + 1].position, c = triangles[i + 2].position;
        // Positive when p lies to the left of the line from u to v, negative to the right, zero on
        // it.
        auto side = [&](Vector2 u, Vector2 v) {
            return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x);
        };
        float d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
        bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
        // Inside a triangle the three signs agree, whichever way it is wound. A zero counts for
        // neither sign, so a point exactly on an edge is covered; test points are best kept clear
        // of edges.
        if (!(negative && positive)) return true;
    }
    return false;
}

// Spans x 100 to 500 and y 200 to 400, an area of 80000. Being off the origin and wider than tall,
// it exposes code that forgets the minimum or swaps the axes.
const Rect Box({100, 200}, {400, 200});
const Rect Uv({0, 0}, {1, 1});

TEST(RenderUiGeometry, FillsCoverTheirFractionOfTheRectangle) {
    struct Case {
        Image::FillMethod method;
        float amount;
        float covered; // fraction of the area
        Vector2 inside, outside;
    };
    // Radial fills sweep an angle, so their area is proportional only at whole eighths; past the
    // right edge's middle (270 degrees) 0.8 adds a thin triangle reaching tan(18 deg) down.
    const float radialTail = 0.125f * std::tan(18.0f * 3.14159265f / 180.0f);
    // Half of the width ends at x = 300, between the points at 290 and 310; a quarter of the
    // height ends at y = 250, between 240 and 260. The radial angle is swept as if the box were
    // square and then stretched: 0.8 is 288 degrees, 18 past the right edge's middle, so the edge
    // is covered 100 * tan(18 deg) = 32.5 units down, and the extra triangle is 3249 of 80000, or
    // 0.0406.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0.5f, 0.5f, {290, 390}, {310, 210}},
        {Image::FillMethod::Vertical, 0.25f, 0.25f, {490, 240}, {110, 260}},
        // Clockwise from straight down: a quarter covers the lower-left, up to the left edge's middle.
        {Image::FillMethod::Radial360, 0.25f, 0.25f, {120, 210}, {480, 210}},
        {Image::FillMethod::Radial360, 0.5f, 0.5f, {120, 390}, {310, 390}},
        {Image::FillMethod::Radial360, 0.8f, 0.75f + radialTail, {490, 390}, {490, 220}},
    };
    for (const Case& c : cases) {
        std::vector<UiVertex> out;
        UiGeometry::AddFilled(out, Box, Uv, Color::White(), c.method, c.amount);
        // The area tells how much is filled but not where, so the two points below pin down the
        // side the fill starts from.
        EXPECT_NEAR(Area(out), Box.size.x * Box.size.y * c.covered, 1.0f)
            << static_cast<int>(c.method) << " " << c.amount;
        EXPECT_TRUE(Covers(out, c.inside)) << static_cast<int>(c.method) << " " << c.amount;
        EXPECT_FALSE(Covers(out, c.outside)) << static_cast<int>(c.method) << " " << c.amount;
    }
}

TEST(RenderUiGeometry, FillTextureCoordinatesFollowThePositions) {
    std::vector<UiVertex> out;
    // An amount of 0.6 turns 216 degrees, so the cut meets the top edge between its middle and the
    // right corner. That vertex needs interpolated coordinates: at a fraction of 0.863 across, u
    // is 0.25 + 0.5 * 0.863 = 0.682.
    UiGeometry::AddFilled(out, Box, Rect({0.25f, 0.5f}, {0.5f, 0.5f}), Color::White(),
                          Image::FillMethod::Radial360, 0.6f);
    for (const UiVertex& v : out) {
        Vector2 fraction = (v.position - Box.min) / Box.size;
        EXPECT_NEAR(v.uv.x, 0.25f + 0.5f * fraction.x, 1e-5f);
        EXPECT_NEAR(v.uv.y, 0.5f + 0.5f * fraction.y, 1e-5f);
    }
}

TEST(RenderUiGeometry, FillAmountsAtTheEndsGiveAllOrNothing) {
    for (Image::FillMethod method :
         {Image::FillMethod::Horizontal, Image::FillMethod::Vertical, Image::FillMethod::Radial360}) {
        std::vector<UiVertex> none, full;
        UiGeometry::AddFilled(none, Box, Uv, Color::White(), method, 0.0f);
        UiGeometry::AddFilled(full, Box, Uv, Color::White(), method, 1.0f);
        // An amount of zero must add no vertices at all; triangles without area would fail here.
        EXPECT_TRUE(none.empty());
        EXPECT_NEAR(Area(full), Box.size.x * Box.size.y, 1e-2f);
    }
    std::vector<UiVertex> unfilled;
    UiGeometry::AddFilled(unfilled, Box, Uv, Color::White(), Image::FillMethod::None, 0.0f);
    EXPECT_NEAR(Area(unfilled), Box.size.x * Box.size.y, 1e-2f)
        << "without a fill method the amount is ignored";
}

TEST(RenderUiGeometry, SlicedCornersKeepTheirSizeAndShrinkOnlyWhenTheyMust) {
    std::vector<UiVertex> out;
    UiGeometry::AddSliced(out, Box, Uv, {10, 20, 30, 40}, {0.1f, 0.2f, 0.3f, 0.4f}, Color::White());
    // Nine pieces of two triangles each, with no shared vertices. The checks below rely on the
    // output order: the lower-left piece comes first, its vertex 0 is the outer corner and its
    // vertex 2 the opposite one.
    ASSERT_EQ(out.size(), 9u * 6u);
    // The lower-left corner piece: 10 x 20 units showing uv [0, 0.1] x [0, 0.2].
    EXPECT_EQ(out[0].position, Box.min);
    EXPECT_EQ(out[2].position, Box.min + Vector2(10, 20));
    EXPECT_EQ(out[2].uv, Vector2(0.1f, 0.2f));
    EXPECT_NEAR(Area(out), Box.size.x * Box.size.y, 1e-2f);

    std::vector<UiVertex> narrow;
    // The borders ask for 40 units of a width of 20, so both shrink by the same factor of 0.5. The
    // middle column is left with no width, and the area stays 20 * 100 because the corners do not
    // overlap.
    UiGeometry::AddSliced(narrow, Rect({0, 0}, {20, 100}), Uv, {30, 0, 10, 0}, {0.3f, 0, 0.1f, 0},
                          Color::White());
    EXPECT_EQ(narrow[2].position.x, 15.0f) << "borders of 30 and 10 in 20 units give 15 and 5";
    EXPECT_NEAR(Area(narrow), 2000.0f, 1e-2f);
}

TEST(RenderUiGeometry, Utf8DecodesAndSurvivesMalformedBytes) {
    struct Case {
        std::string text;
        std::vector<uint32_t> codepoints;
    };
    // Each byte that cannot be decoded gives its own U+FFFD, so the cut sequence E2 82 gives two,
    // and decoding goes on at the next byte, which keeps the z. When adding cases, note that a hex
    // escape swallows any hex digits that follow it.
    const Case cases[] = {
        {"Ab 9", {'A', 'b', ' ', '9'}},  {"\xC3\xA9\xE2\x82\xAC", {0xE9, 0x20AC}}, // é €
        {"\xF0\x9F\x98\x80", {0x1F600}}, {"a\xE2\x82", {'a', 0xFFFD, 0xFFFD}},     // cut short
        {"\x80z", {0xFFFD, 'z'}},                                                  // stray continuation
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextLayout::DecodeUtf8(c.text), c.codepoints) << c.text;
}

// A skip or a failed assertion in SetUp keeps the test body from running, so the bodies may use
// atlas without checking it for null.
class RenderTextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(Font::DefaultPath)) GTEST_SKIP() << "DejaVu Sans is not installed";
        ASSERT_TRUE(font.Load(Font::DefaultPath));
        atlas = font.Atlas(32);
        ASSERT_NE(atlas, nullptr);
    }
    // Starts from an inverted box that the first quad replaces. With no quads the size stays
    // negative, so check for emptiness before using the result.
    static Rect Bounds(const std::vector<GlyphQuad>& quads) {
        Vector2 min(1e9f), max(-1e9f);
        for (const GlyphQuad& q : quads) {
            min = glm::min(min, q.min);
            max = glm::max(max, q.max);
        }
        return Rect(min, max - min);
    }
    Font font;
    const FontAtlas* atlas = nullptr;
};

TEST_F(RenderTextLayout, AlignmentPlacesTheTextInItsBox) {
    const Vector2 box(600, 300);
    struct Case {
        Alignment alignment;
        float x; // where the ink's horizontal centre should be, as a fraction of the free room
        float y;
    };
    const Case cases[] = {{Alignment::UpperLeft, 0.0f, 1.0f},
                          {Alignment::MiddleCenter, 0.5f, 0.5f},
                          {Alignment::LowerRight, 1.0f, 0.0f},
                          {Alignment::UpperCenter, 0.5f, 1.0f},
                          {Alignment::MiddleRight, 1.0f, 0.5f}};
    for (const Case& c : cases) {
        Rect ink = Bounds(TextLayout::Build(*atlas, &font, 1.0f, "Spray", box, c.alignment));
        ASSERT_FALSE(ink.IsEmpty());
        // The ink's own width is taken off the box first: ink 100 wide in 600 is centred at 300
        // for a fraction of 0.5 and at 550 for 1.
        float expectX = c.x * (box.x - ink.size.x) + ink.size.x * 0.5f;
        EXPECT_NEAR(ink.Center().x, expectX, 4.0f) << static_cast<int>(c.alignment);
        // Vertically the line box (ascent to descent) is aligned, so the ink sits within a few pixels.
        float expectY = c.y * (box.y - ink.size.y) + ink.size.y * 0.5f;
        EXPECT_NEAR(ink.Center().y, expectY, 10.0f) << static_cast<int>(c.alignment);
        EXPECT_GE(ink.min.x, -1.0f);
        EXPECT_LE(ink.Max().x, box.x + 1.0f);
    }
}

TEST_F(RenderTextLayout, WordsWrapAtTheBoxWidthAndLineBreaksStartNewLines) {
    // Counts distinct top edges, treating tops closer than half a line height as one line, since
    // letters of a line differ in height.
    auto lines = [&](const std::vector<GlyphQuad>& quads) {
        std::vector<float> tops;
        for (const GlyphQuad& q : quads) {
            bool known = false;
            for (float top : tops)
                known = known || std::fabs(top - q.max.y) < atlas->LineHeight() * 0.5f;
            if (!known) tops.push_back(q.max.y);
        }
        return tops.size();
    };
    EXPECT_EQ(
        lines(TextLayout::Build(*atlas, &font, 1.0f, "paint the chair", {1000, 400}, Alignment::UpperLeft)),
        1u);
    std::vector<GlyphQuad> wrapped =
        TextLayout::Build(*atlas, &font, 1.0f, "paint the chair", {120, 400}, Alignment::UpperLeft);
    EXPECT_EQ(lines(wrapped), 3u);
    EXPECT_LE(Bounds(wrapped).Max().x, 121.0f);
    // The blank line has no quads and so no top edge, which makes the count 3 although the text
    // has four lines.
    EXPECT_EQ(lines(TextLayout::Build(*atlas, &font, 1.0f, "a\nb\n\nc", {1000, 400}, Alignment::UpperLeft)),
              3u);
    // Spaces draw nothing; a larger scale scales the layout.
    EXPECT_EQ(TextLayout::Build(*atlas, &font, 1.0f, "a b", {1000, 400}, Alignment::UpperLeft).size(), 2u);
    Rect small = Bounds(TextLayout::Build(*atlas, &font, 1.0f, "Hi", {1000, 400}, Alignment::LowerLeft));
    Rect large = Bounds(TextLayout::Build(*atlas, &font, 2.0f, "Hi", {1000, 400}, Alignment::LowerLeft));
    EXPECT_NEAR(large.size.x, small.size.x * 2.0f, 2.0f);
}

} // namespace
