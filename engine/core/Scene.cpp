/*
 * Owns the root objects and finds objects by path. Add settles parent, scene pointer, active flags
 * and ownership before activating, so lifecycle code finds the object in place.
 */
#include "engine/core/Scene.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace Engine {

Scene::Scene(std::string name) : _name(std::move(name)) {}

Scene::~Scene() = default;

SceneObject* Scene::Add(std::unique_ptr<SceneObject> object) {
    if (!object) return nullptr;
    SceneObject* raw = object.get();
    raw->_parent = nullptr;
    raw->GetTransform().MarkWorldDirty();
    raw->SetSceneRecursive(this);
    raw->RefreshActiveInHierarchy(true);
    _roots.push_back(std::move(object));
    Runtime* runtime = Runtime::Current();
    // An object added while the scene is being built is left alone here; Runtime activates it on
    // installation.
    if (runtime && _running && raw->ActiveInHierarchy()) runtime->GetLifecycle().Activate(*raw);
    return raw;
}

SceneObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (const auto& root : _roots) {
        if (root->Name() != rootName) continue;
        if (slash == std::string_view::npos) return root.get();
        // When several roots share a name, a failed search under one goes on to the next.
        if (SceneObject* found = root->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

} // namespace Engine
