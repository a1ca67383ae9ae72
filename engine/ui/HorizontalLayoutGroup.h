#pragma once
// Places the children at their own sizes in a row, left to right, spacing apart.
#include "engine/ui/LayoutGroup.h"

namespace Engine {

class HorizontalLayoutGroup : public LayoutGroup {
public:
    /// Authored: "spacing" (besides "padding", "childAlignment").
    static void Describe(TypeBuilder<HorizontalLayoutGroup>& type);

    float spacing = 0.0f;

protected:
    void Place(const Area& area, const std::vector<RectTransform*>& children,
               const std::vector<Vector2>& sizes) override {
        PlaceInLine(0, spacing, area, children, sizes);
    }
};

} // namespace Engine
