#pragma once
// The transform of a screen element: a rectangle placed relative to its parent's rectangle.
//
// The anchors are fractions of the parent's rectangle (0,0 its lower-left corner, 1,1 its upper
// right). The element's size is sizeDelta plus the anchors' spread times the parent's size, so
// with anchors apart the element stretches with its parent. Its pivot (a fraction of its own
// size) sits at anchoredPosition from the point between the anchors that the pivot picks out.
// The local scale scales the element and its children about the pivot. The local position's x
// and y offset the element from that place (tweens such as a shake move it); the local rotation
// takes no part in the layout.
//
// Screen rectangles are in reference pixels of the canvas (see Canvas), origin at the lower-left
// corner of the screen, y up.
#include "engine/core/Transform.h"
#include "engine/ui/Rect.h"

#include <string>

namespace Engine {

class Canvas;
class SceneObject;

class RectTransform : public Transform {
public:
    /// Authored: "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta" (besides the
    /// base transform's "position", "rotation", "scale").
    static void Describe(TypeBuilder<RectTransform>& type);

    /// A new active object with a RectTransform, under parent or at the root of the running scene.
    /// Null, after an error, when there is neither.
    static SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0.0f, 0.0f};
    Vector2 sizeDelta{100.0f, 100.0f};

    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin = min;
        anchorMax = max;
    }

    /// The canvas that lays this element out: the first canvas up an unbroken chain of
    /// RectTransforms (this object's own counts). Null when the chain ends without one.
    Canvas* GetCanvas() const;
    /// The size before scaling. Without a canvas the topmost RectTransform of the chain has a
    /// parent of no size, so its size is its sizeDelta.
    Vector2 Size() const;
    /// The rectangle in the element's own units, the pivot at the origin.
    Rect LocalRect() const;
    /// The rectangle on the screen; an empty rectangle when the element is in no canvas.
    Rect ScreenRect() const;
    /// A screen point in the element's own units (pivot at the origin); false without a canvas.
    bool ScreenPointToLocal(Vector2 screenPoint, Vector2& local) const;

private:
    // Where the element's own units land on the screen: screen = origin + scale * local.
    struct ScreenFrame {
        Vector2 origin{0.0f};
        Vector2 scale{1.0f};
        Vector2 size{0.0f};
        Vector2 pivot{0.0f};
    };
    bool ComputeScreenFrame(ScreenFrame& frame) const;
    const RectTransform* ParentRect() const;
};

} // namespace Engine
