#pragma once
// Places the children in cells of one size, row by row from the upper left. With fixedColumns 0
// as many columns fit as the padded width allows (at least one); the block of cells is aligned as
// a whole, so a short last row starts at the block's left edge.
#include "engine/ui/LayoutGroup.h"

namespace Engine {

class GridLayoutGroup : public LayoutGroup {
public:
    /// Authored: "cellSize", "spacing", "fixedColumns" (besides "padding", "childAlignment").
    static void Describe(TypeBuilder<GridLayoutGroup>& type);

    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{0.0f, 0.0f};
    int fixedColumns = 0;

    /// How many columns the children are set in, for an area this wide.
    int Columns(float width, size_t childCount) const;

protected:
    void Place(const Area& area, const std::vector<RectTransform*>& children,
               const std::vector<Vector2>& sizes) override;
};

} // namespace Engine
