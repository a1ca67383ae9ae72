/*
 * Turns rectangles, fills, nine-slice borders and glyph boxes into a flat triangle list, appended
 * to the caller's vector and never clearing it. There are no indices, so a quad costs six
 * vertices. Position and texture coordinate are cut by the same fractions, so a partial fill crops
 * the picture instead of squeezing it. The functions keep no state, and rectangles that are empty
 * add nothing.
 */
#include "engine/render/UiGeometry.h"

#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Two triangles, a-b-c and a-c-d, share the diagonal from min to max, so they neither overlap nor
// leave a gap. UiRenderer's area test for filled rectangles relies on that.
void AddCorners(std::vector<UiVertex>& out, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax,
                const Color& color) {
    UiVertex a{min, uvMin, color};
    UiVertex b{{max.x, min.y}, {uvMax.x, uvMin.y}, color};
    UiVertex c{max, uvMax, color};
    UiVertex d{{min.x, max.y}, {uvMin.x, uvMax.y}, color};
    out.insert(out.end(), {a, b, c, a, c, d});
}

// The point at fractions f of the rectangle, with its texture coordinate.
UiVertex At(const Rect& rect, const Rect& uv, Vector2 f, const Color& color) {
    return {rect.min + f * rect.size, uv.min + f * uv.size, color};
}

// Clockwise from straight down, in a square of half-size 0.5 about the centre.
Vector2 RadialDirection(float radians) {
    return {-std::sin(radians), -std::cos(radians)};
}

// Dividing by the larger component pushes a direction out to the square's edge: (-0.71, -0.71)
// becomes (-0.5, -0.5). A unit direction has a component of at least 0.7, so the division is never
// by zero.
Vector2 OnSquare(Vector2 direction) {
    float reach = std::max(std::fabs(direction.x), std::fabs(direction.y));
    return direction * (0.5f / reach);
}

// A fan about the centre, with a rim point at the start, at each corner passed and at the end. An
// amount of 0.25 sweeps 90 degrees: the rim is (0, -0.5), (-0.5, -0.5), (-0.5, 0), two triangles
// that fill the lower-left quarter. Expects an amount between 0 and 1, which AddFilled ensures.
void AddRadial(std::vector<UiVertex>& out, const Rect& rect, const Rect& uv, const Color& color,
               float amount) {
    const float sweep = amount * 2.0f * Mathf::Pi;
    // The square's corners lie at 45, 135, 225 and 315 degrees clockwise from down.
    std::vector<Vector2> rim{OnSquare(RadialDirection(0.0f))};
    for (int corner = 0; corner < 4; ++corner) {
        float angle = (45.0f + 90.0f * static_cast<float>(corner)) * Mathf::Deg2Rad;
        // A corner exactly at the sweep is left to the end point below; adding both would give a
        // triangle without area.
        if (angle >= sweep) break;
        rim.push_back(OnSquare(RadialDirection(angle)));
    }
    rim.push_back(OnSquare(RadialDirection(sweep)));
    UiVertex centre = At(rect, uv, {0.5f, 0.5f}, color);
    for (size_t i = 0; i + 1 < rim.size(); ++i) {
        out.push_back(centre);
        out.push_back(At(rect, uv, rim[i] + 0.5f, color));
        out.push_back(At(rect, uv, rim[i + 1] + 0.5f, color));
    }
}

} // namespace

void UiGeometry::AddRect(std::vector<UiVertex>& out, const Rect& rect, const Rect& uv, const Color& color) {
    if (rect.IsEmpty()) return;
    AddCorners(out, rect.min, rect.Max(), uv.min, uv.Max(), color);
}

void UiGeometry::AddFilled(std::vector<UiVertex>& out, const Rect& rect, const Rect& uv, const Color& color,
                           Image::FillMethod method, float amount) {
    if (method == Image::FillMethod::None || amount >= 1.0f) return AddRect(out, rect, uv, color);
    // Written as a negation so that NaN is turned away too.
    if (!(amount > 0.0f) || rect.IsEmpty()) return;
    switch (method) {
    case Image::FillMethod::Horizontal:
        AddRect(out, Rect(rect.min, {rect.size.x * amount, rect.size.y}),
                Rect(uv.min, {uv.size.x * amount, uv.size.y}), color);
        break;
    case Image::FillMethod::Vertical:
        AddRect(out, Rect(rect.min, {rect.size.x, rect.size.y * amount}),
                Rect(uv.min, {uv.size.x, uv.size.y * amount}), color);
        break;
    case Image::FillMethod::Radial360:
        AddRadial(out, rect, uv, color, amount);
        break;
    case Image::FillMethod::None:
        break;
    }
}

void UiGeometry::AddSliced(std::vector<UiVertex>& out, const Rect& rect, const Rect& uv, Vector4 border,
                           const Vector4& uvBorder, const Color& color) {
    if (rect.IsEmpty()) return;
    border = glm::max(border, Vector4(0.0f));
    // When the rectangle is narrower than its two borders, both give way in proportion.
    float across = border.x + border.z, up = border.y + border.w;
    // The sum was taken beforehand, so both sides shrink by one factor: borders 30 and 10 in a
    // width of 20 become 15 and 5. The texture borders stay as they are, so the corners show their
    // whole picture, only smaller.
    if (across > rect.size.x) border.x *= rect.size.x / across, border.z *= rect.size.x / across;
    if (up > rect.size.y) border.y *= rect.size.y / up, border.w *= rect.size.y / up;
    const float xs[4] = {rect.min.x, rect.min.x + border.x, rect.Max().x - border.z, rect.Max().x};
    const float ys[4] = {rect.min.y, rect.min.y + border.y, rect.Max().y - border.w, rect.Max().y};
    const float us[4] = {uv.min.x, uv.min.x + uvBorder.x, uv.Max().x - uvBorder.z, uv.Max().x};
    const float vs[4] = {uv.min.y, uv.min.y + uvBorder.y, uv.Max().y - uvBorder.w, uv.Max().y};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Skips slices without width or height: those of a zero border, or the middle one when
            // the borders use up the whole side.
            if (xs[column + 1] <= xs[column] || ys[row + 1] <= ys[row]) continue;
            AddCorners(out, {xs[column], ys[row]}, {xs[column + 1], ys[row + 1]}, {us[column], vs[row]},
                       {us[column + 1], vs[row + 1]}, color);
        }
    }
}

void UiGeometry::AddGlyphs(std::vector<UiVertex>& out, const std::vector<GlyphQuad>& glyphs, Vector2 origin,
                           const Color& color) {
    for (const GlyphQuad& glyph : glyphs)
        AddCorners(out, origin + glyph.min, origin + glyph.max, glyph.uvMin, glyph.uvMax, color);
}

} // namespace Engine
