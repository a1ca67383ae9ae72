#pragma once
// Rectangle sums in pixel space, for drawing only what can show: the whole pixels a rectangle
// covers, and what is left of an area once some rectangles are taken out of it.
#include "engine/ui/Rect.h"

#include <vector>

namespace Engine {

class PixelRects {
public:
    /// Each rectangle scaled by scale, moved inward by margin pixels on every side and shrunk to
    /// the whole pixels it then contains; the empty ones are left out.
    static std::vector<Rect> Inner(const std::vector<Rect>& rects, Vector2 scale, float margin);
    /// The part of area outside every hole, as rectangles that do not overlap (edges on whole
    /// pixels when the inputs' are).
    static std::vector<Rect> Subtract(const Rect& area, const std::vector<Rect>& holes);
    /// Two triangles a rectangle, corner positions only.
    static void AppendTriangles(std::vector<Vector2>& out, const std::vector<Rect>& rects);
};

} // namespace Engine
