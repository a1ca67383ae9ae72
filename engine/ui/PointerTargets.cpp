/*
 * Finds the topmost element under a point using cached lists of candidates, one layer per enabled
 * canvas. Topmost rebuilds the lists when the scene or the hierarchy revision differs from the one
 * they were built for, and Gather fills each layer by walking the canvas's tree. The layers are
 * then sorted and searched from the top down. The lists hold raw pointers, so they may be read
 * only after that revision check.
 */
#include "engine/ui/PointerTargets.h"

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IBeginDragHandler.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IEndDragHandler.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

bool PointerTargets::IsPointerHandler(Component& component) {
    return ComponentCast::To<IPointerDownHandler>(&component) ||
           ComponentCast::To<IPointerUpHandler>(&component) ||
           ComponentCast::To<IPointerClickHandler>(&component) ||
           ComponentCast::To<IBeginDragHandler>(&component) || ComponentCast::To<IDragHandler>(&component) ||
           ComponentCast::To<IEndDragHandler>(&component);
}

void PointerTargets::Gather(SceneObject& object, bool isCanvasRoot, std::vector<Target>& targets) {
    if (!object.ActiveInHierarchy()) return;
    // Rebuild visits a nested canvas separately; descending into it here would list its elements
    // twice, and in the wrong layer.
    if (!isCanvasRoot && object.GetComponent<Canvas>()) return; // a layer of its own
    auto* rect = ComponentCast::To<RectTransform>(&object.GetTransform());
    if (!rect) return; // nothing below has a screen rectangle
    Target target{&object, rect, {}, false};
    for (const auto& component : object.Components()) {
        if (!component->IsActiveAndEnabled()) continue;
        // A graphic that also handles pointer events is filed only as a graphic, so its
        // raycastTarget still decides whether it takes the point.
        if (auto* graphic = ComponentCast::To<Graphic>(component.get())) {
            target.graphics.push_back(graphic);
        } else if (IsPointerHandler(*component)) {
            target.handler = true;
        }
    }
    // Added before its children are gathered, so children come later in the list and lie on top of
    // their parent.
    if (target.handler || !target.graphics.empty()) targets.push_back(std::move(target));
    for (const auto& child : object.Children())
        Gather(*child, false, targets);
}

void PointerTargets::Rebuild(const Scene& scene) {
    _layers.clear();
    for (Canvas* canvas : scene.FindAll<Canvas>()) {
        if (!canvas->IsActiveAndEnabled()) continue;
        Layer layer{canvas, {}};
        Gather(canvas->GetSceneObject(), true, layer.targets);
        _layers.push_back(std::move(layer));
    }
    _scene = &scene;
    // Remembered together with the scene, so picks reuse the lists until either one changes.
    _revision = SceneObject::HierarchyRevision();
    ++_rebuilds;
}

SceneObject* PointerTargets::Topmost(const Scene& scene, Vector2 point) {
    if (_scene != &scene || _revision != SceneObject::HierarchyRevision()) Rebuild(scene);
    // Higher sort orders on top; equal orders keep scene order, the later on top.
    _order.resize(_layers.size());
    for (size_t i = 0; i < _order.size(); ++i)
        _order[i] = i;
    // Sorts indices, leaving the layers in scene order: sort orders 5, 0, 5 give 1, 0, 2, and the
    // search below tries layer 2, then 0, then 1.
    std::stable_sort(_order.begin(), _order.end(), [&](size_t a, size_t b) {
        return _layers[a].canvas->sortOrder < _layers[b].canvas->sortOrder;
    });
    // Comparing before the decrement lets the unsigned index reach 0 and stop without wrapping.
    for (size_t k = _order.size(); k-- > 0;) {
        const std::vector<Target>& targets = _layers[_order[k]].targets;
        for (size_t t = targets.size(); t-- > 0;) {
            const Target& target = targets[t];
            // One graphic with raycastTarget is enough; an element without one or a handler lets
            // the point through to what lies beneath.
            bool takes = target.handler || std::any_of(target.graphics.begin(), target.graphics.end(),
                                                       [](const Graphic* g) { return g->raycastTarget; });
            if (takes && target.rect->ScreenRect().Contains(point)) return target.object;
        }
    }
    return nullptr;
}

} // namespace Engine
