#pragma once
// Triangles for screen elements, in whatever pixel space the caller's rectangles are in: plain and
// partly filled rectangles, nine-sliced sprites and laid-out glyphs.
#include "engine/math/Color.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/Rect.h"

#include <vector>

namespace Engine {

struct UiVertex {
    Vector2 position{0.0f};
    Vector2 uv{0.0f};
    Color color;
};

class UiGeometry {
public:
    /// uv is the texture rectangle that maps onto rect (its min at rect's lower-left corner).
    static void AddRect(std::vector<UiVertex>& out, const Rect& rect, const Rect& uv, const Color& color);
    /// The filled part of rect: Horizontal from the left, Vertical from the bottom, Radial360
    /// clockwise from the bottom around the centre; None and amounts of 1 or more give the whole
    /// rectangle, amounts of 0 or less nothing.
    static void AddFilled(std::vector<UiVertex>& out, const Rect& rect, const Rect& uv, const Color& color,
                          Image::FillMethod method, float amount);
    /// Nine slices: the corners keep their size, the edges stretch one way, the centre both.
    /// border and uvBorder are left, bottom, right, top, in rect units and uv units; borders wider
    /// than the rectangle shrink in proportion.
    static void AddSliced(std::vector<UiVertex>& out, const Rect& rect, const Rect& uv, Vector4 border,
                          const Vector4& uvBorder, const Color& color);
    /// Glyph quads placed with their box's lower-left corner at origin.
    static void AddGlyphs(std::vector<UiVertex>& out, const std::vector<GlyphQuad>& glyphs, Vector2 origin,
                          const Color& color);
};

} // namespace Engine
