#pragma once
// Places the active children of its element (those with a RectTransform, in sibling order) inside
// the element's rectangle less the padding, as a block aligned by childAlignment. It arranges them
// in its late update, so what code changed during the frame is in place before the view, and on
// demand with Arrange(). Arranged children are anchored at the group's upper-left corner and
// their anchoredPosition and sizeDelta are overwritten; their scale is not taken into account.
#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/ui/Alignment.h"
#include "engine/ui/Padding.h"

#include <vector>

namespace Engine {

template <class T>
class TypeBuilder;
class RectTransform;

class LayoutGroup : public Component {
public:
    /// Authored: "padding", "childAlignment".
    static void Describe(TypeBuilder<LayoutGroup>& type);

    Padding padding;
    Alignment childAlignment = Alignment::UpperLeft;

    /// Places the children now. Does nothing on an element without a RectTransform.
    void Arrange();

protected:
    LayoutGroup() = default;
    void OnLateUpdate() override { Arrange(); }

    /// Where children go, in the group's own units (its pivot at the origin).
    struct Area {
        Vector2 min{0.0f}; // the padded content area
        Vector2 size{0.0f};
        Vector2 topLeft{0.0f}; // the group's upper-left corner, where arranged children are anchored
    };
    /// sizes: each child's size before this arrangement.
    virtual void Place(const Area& area, const std::vector<RectTransform*>& children,
                       const std::vector<Vector2>& sizes) = 0;

    /// Puts a child with its lower-left corner at corner (group units), at this size.
    static void PutChild(const Area& area, RectTransform& child, Vector2 corner, Vector2 size);
    /// The lower-left corner of a block of this size placed in the area by childAlignment.
    Vector2 AlignBlock(const Area& area, Vector2 block) const;
    /// One row (axis 0, left to right) or column (axis 1, top to bottom), spacing apart, each
    /// child aligned across the line by childAlignment.
    void PlaceInLine(int axis, float spacing, const Area& area, const std::vector<RectTransform*>& children,
                     const std::vector<Vector2>& sizes) const;
};

} // namespace Engine
