/*
 * Lays children out in equal cells, row by row from the top left of a block that is aligned as a
 * whole in the area. Columns settles how many fit, and Place derives the rows, the block and each
 * corner from that.
 */
#include "engine/ui/GridLayoutGroup.h"

#include "engine/core/TypeInfo.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
TypeRegistration<GridLayoutGroup, LayoutGroup> registration;
}

void GridLayoutGroup::Describe(TypeBuilder<GridLayoutGroup>& type) {
    type.Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("fixedColumns", &GridLayoutGroup::fixedColumns);
}

int GridLayoutGroup::Columns(float width, size_t childCount) const {
    if (fixedColumns > 0) return fixedColumns;
    float pitch = cellSize.x + spacing.x;
    int count = static_cast<int>(std::max<size_t>(childCount, 1));
    // Written as a negation so that a NaN pitch ends here too, before the division.
    if (!(pitch > 0.0f)) return count; // cells of no width all fit
    // n cells take n * pitch - spacing; the small allowance keeps an exact fit from rounding away.
    int fit = static_cast<int>(std::floor((width + spacing.x) / pitch + 1e-4f));
    // At least one column, even when a cell is wider than the area. Width 320 with cells of 100
    // and spacing 10 gives 330 / 110 = 3.
    return std::clamp(fit, 1, count);
}

void GridLayoutGroup::Place(const Area& area, const std::vector<RectTransform*>& children,
                            const std::vector<Vector2>&) {
    int columns = Columns(area.size.x, children.size());
    int count = static_cast<int>(children.size());
    // Two children in four fixed columns make a block two cells wide, so empty columns do not
    // shift the alignment.
    int usedColumns = std::min(columns, count);
    // Rounds up: 7 children in 3 columns give 9 / 3 = 3 rows.
    int rows = (count + columns - 1) / columns;
    Vector2 block(static_cast<float>(usedColumns) * cellSize.x +
                      static_cast<float>(usedColumns - 1) * spacing.x,
                  static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y);
    Vector2 start = AlignBlock(area, block);
    float top = start.y + block.y;
    for (int i = 0; i < count; ++i) {
        int column = i % columns;
        int row = i / columns;
        // The corner is the cell's lower left and y points up, so row 0 already lies one cell
        // height below the top.
        Vector2 corner(start.x + static_cast<float>(column) * (cellSize.x + spacing.x),
                       top - static_cast<float>(row + 1) * cellSize.y - static_cast<float>(row) * spacing.y);
        PutChild(area, *children[static_cast<size_t>(i)], corner, cellSize);
    }
}

} // namespace Engine
