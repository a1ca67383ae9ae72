/*
 * Does rectangle arithmetic that lets opaque covers save drawing work. Inner turns covers into
 * whole pixels that are certainly hidden, Subtract finds what remains visible around them, and
 * AppendTriangles turns either result into vertices. The functions keep no state.
 */
#include "engine/render/PixelRects.h"

#include <cmath>

namespace Engine {

std::vector<Rect> PixelRects::Inner(const std::vector<Rect>& rects, Vector2 scale, float margin) {
    std::vector<Rect> inner;
    for (const Rect& rect : rects) {
        // Low edges round up and high edges down, so a partly covered pixel is never counted. With
        // scale 0.5 and margin 2, an extent from 10 to 31 becomes 7 to 13.
        Vector2 low = glm::ceil(rect.min * scale + margin);
        Vector2 high = glm::floor(rect.Max() * scale - margin);
        if (high.x > low.x && high.y > low.y) inner.emplace_back(low, high - low);
    }
    return inner;
}

std::vector<Rect> PixelRects::Subtract(const Rect& area, const std::vector<Rect>& holes) {
    std::vector<Rect> left;
    if (area.IsEmpty()) return left;
    left.push_back(area);
    std::vector<Rect> next;
    // Each hole cuts the pieces left by those before it, so holes may overlap. A 10 x 10 area with
    // a hole from (2, 3) to (5, 6) leaves 10 x 3 below, 10 x 4 above, 2 x 3 left and 5 x 3 right:
    // 91 of 100.
    for (const Rect& hole : holes) {
        if (hole.IsEmpty()) continue;
        Vector2 holeLow = hole.min, holeHigh = hole.Max();
        next.clear();
        for (const Rect& piece : left) {
            Vector2 low = piece.min, high = piece.Max();
            Vector2 cutLow = glm::max(low, holeLow), cutHigh = glm::min(high, holeHigh);
            // A hole that only touches an edge has no common area, and the piece stays whole.
            if (!(cutLow.x < cutHigh.x && cutLow.y < cutHigh.y)) {
                next.push_back(piece);
                continue;
            }
            // Below and above the hole across the whole piece, then left and right beside it.
            if (low.y < cutLow.y) next.push_back(Rect::FromCorners(low, {high.x, cutLow.y}));
            if (cutHigh.y < high.y) next.push_back(Rect::FromCorners({low.x, cutHigh.y}, high));
            if (low.x < cutLow.x) next.push_back(Rect::FromCorners({low.x, cutLow.y}, {cutLow.x, cutHigh.y}));
            if (cutHigh.x < high.x)
                next.push_back(Rect::FromCorners({cutHigh.x, cutLow.y}, {high.x, cutHigh.y}));
        }
        left.swap(next);
    }
    return left;
}

void PixelRects::AppendTriangles(std::vector<Vector2>& out, const std::vector<Rect>& rects) {
    for (const Rect& rect : rects) {
        Vector2 a = rect.min, c = rect.Max();
        Vector2 b(c.x, a.y), d(a.x, c.y);
        // Both triangles share the diagonal a to c and run counter-clockwise with y up.
        out.insert(out.end(), {a, b, c, a, c, d});
    }
}

} // namespace Engine
