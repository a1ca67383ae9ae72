/*
 * Collects the active children with their sizes, works out the padded area and hands both to the
 * derived class's Place. Place chooses the corners, either itself or through PlaceInLine, and
 * PutChild turns each corner into anchors, size and position. All coordinates are in the group's
 * units, with its pivot at the origin and y up.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {
TypeRegistration<LayoutGroup, Component> registration;
}

void LayoutGroup::Describe(TypeBuilder<LayoutGroup>& type) {
    type.Field("padding", &LayoutGroup::padding).Field("childAlignment", &LayoutGroup::childAlignment);
}

void LayoutGroup::Arrange() {
    auto* group = dynamic_cast<RectTransform*>(&GetTransform());
    if (!group) return;
    std::vector<RectTransform*> children;
    std::vector<Vector2> sizes;
    for (const auto& child : GetSceneObject().Children()) {
        // Inactive children are left out altogether, so they leave no gap.
        if (!child->ActiveSelf()) continue;
        if (auto* rect = ComponentCast::To<RectTransform>(&child->GetTransform())) {
            children.push_back(rect);
            // Sizes are read before any child is moved, since PutChild changes the anchors and
            // sizeDelta that they come from.
            sizes.push_back(rect->Size());
        }
    }
    // Also protects PlaceInLine, where children.size() - 1 would wrap around for an empty list.
    if (children.empty()) return;
    Rect own = group->LocalRect();
    Area area;
    area.min = own.min + Vector2(padding.left, padding.bottom);
    area.size = own.size - Vector2(padding.left + padding.right, padding.top + padding.bottom);
    area.topLeft = Vector2(own.min.x, own.Max().y);
    Place(area, children, sizes);
}

void LayoutGroup::PutChild(const Area& area, RectTransform& child, Vector2 corner, Vector2 size) {
    // With both anchors on one point the parent's size adds nothing, so sizeDelta is the child's
    // whole size.
    child.SetAnchors(Vector2(0.0f, 1.0f), Vector2(0.0f, 1.0f));
    child.sizeDelta = size;
    // The pivot's place relative to the anchor point gives the lower-left corner asked for.
    child.anchoredPosition = corner + child.pivot * size - area.topLeft;
}

Vector2 LayoutGroup::AlignBlock(const Area& area, Vector2 block) const {
    // The fraction shares out the free room: 0 keeps the block at the lower or left edge, 1 moves
    // it to the opposite one. A block larger than the area overflows by the same shares.
    return area.min + (area.size - block) * AlignmentFraction(childAlignment);
}

void LayoutGroup::PlaceInLine(int axis, float spacing, const Area& area,
                              const std::vector<RectTransform*>& children,
                              const std::vector<Vector2>& sizes) const {
    int cross = 1 - axis;
    float total = spacing * static_cast<float>(children.size() - 1);
    for (const Vector2& size : sizes)
        total += size[axis];
    Vector2 fraction = AlignmentFraction(childAlignment);
    // Three children 50 wide with spacing 10 total 170; in an area 300 wide at fraction 0.5 the
    // row starts 65 from the left edge.
    float blockStart = area.min[axis] + (area.size[axis] - total) * fraction[axis];
    // Rows run left to right, columns top to bottom.
    float cursor = axis == 0 ? blockStart : blockStart + total;
    for (size_t i = 0; i < children.size(); ++i) {
        Vector2 size = sizes[i];
        Vector2 corner;
        corner[cross] = area.min[cross] + (area.size[cross] - size[cross]) * fraction[cross];
        if (axis == 0) {
            corner[axis] = cursor;
            cursor += size[axis] + spacing;
        } else {
            // In a column the cursor marks the child's top edge, so its height is subtracted to
            // get the lower corner.
            corner[axis] = cursor - size[axis];
            cursor -= size[axis] + spacing;
        }
        PutChild(area, *children[i], corner, size);
    }
}

} // namespace Engine
