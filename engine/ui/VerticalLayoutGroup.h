#pragma once
// Places the children at their own sizes in a column, top to bottom, spacing apart.
#include "engine/ui/LayoutGroup.h"

namespace Engine {

class VerticalLayoutGroup : public LayoutGroup {
public:
    /// Authored: "spacing" (besides "padding", "childAlignment").
    static void Describe(TypeBuilder<VerticalLayoutGroup>& type);

    float spacing = 0.0f;

protected:
    void Place(const Area& area, const std::vector<RectTransform*>& children,
               const std::vector<Vector2>& sizes) override {
        PlaceInLine(1, spacing, area, children, sizes);
    }
};

} // namespace Engine
