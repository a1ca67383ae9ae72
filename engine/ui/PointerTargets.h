#pragma once
// The pointer targets of the running scene's screens, per canvas, in drawing order, so a press
// looks only at elements that can take it, from the top down, instead of walking the scene.
// The lists are rebuilt when the hierarchy changes (objects made, destroyed, reparented or
// reordered, activation, components added, removed, enabled or disabled); what can change
// without that (a graphic's raycastTarget, a canvas's sortOrder, layout) is read at each pick.
#include "engine/math/Vector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

class Canvas;
class Component;
class Graphic;
class RectTransform;
class Scene;
class SceneObject;

class PointerTargets {
public:
    /// A component that takes pointer events of some kind.
    static bool IsPointerHandler(Component& component);

    /// The topmost element of the scene's screens under the point, or null; the same element a
    /// walk over every canvas would find.
    SceneObject* Topmost(const Scene& scene, Vector2 point);

    /// How often the lists were built; for tests and benchmarks.
    size_t Rebuilds() const { return _rebuilds; }

private:
    struct Target {
        SceneObject* object;
        const RectTransform* rect;
        std::vector<const Graphic*> graphics; // live ones; a target while one has raycastTarget
        bool handler;                         // has a live pointer handler that is not a graphic
    };
    struct Layer {
        const Canvas* canvas;
        std::vector<Target> targets; // in drawing order: later ones lie on top
    };

    void Rebuild(const Scene& scene);
    void Gather(SceneObject& object, bool isCanvasRoot, std::vector<Target>& targets);

    std::vector<Layer> _layers; // in scene order
    std::vector<size_t> _order; // reused for sorting the layers at each pick
    const Scene* _scene = nullptr;
    uint64_t _revision = ~uint64_t(0);
    size_t _rebuilds = 0;
};

} // namespace Engine
