#pragma once
// The components of one type in a scene (as Scene::FindAll finds them: on active objects), found
// again only when the hierarchy changed since the last time (SceneObject::HierarchyRevision):
// for what walks the scene every frame, such as the renderers. The pointers are the scene's; they
// stay valid until the hierarchy changes, which makes the next call walk again.
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <cstdint>
#include <vector>

namespace Engine {

template <class T>
class SceneQuery {
public:
    const std::vector<T*>& Get(const Scene& scene) {
        if (_scene != &scene || _revision != SceneObject::HierarchyRevision() || !_found) {
            _items = scene.FindAll<T>();
            _scene = &scene;
            _revision = SceneObject::HierarchyRevision();
            _found = true;
        }
        return _items;
    }

private:
    std::vector<T*> _items;
    const Scene* _scene = nullptr;
    uint64_t _revision = 0;
    bool _found = false;
};

} // namespace Engine
