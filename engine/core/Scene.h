#pragma once
// A scene: its name and its root objects, in order. It owns everything in it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SceneObject;

class Scene {
public:
    explicit Scene(std::string name = "Untitled");
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    /// Lifecycle steps run only for objects of a running scene; one being built does not run yet.
    bool IsRunning() const { return _running; }

    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return _roots; }
    /// Takes a detached object as the last root; in a running scene its batch runs now.
    SceneObject* Add(std::unique_ptr<SceneObject> object);
    /// An object by path from a root ("Canvas/Shop/BuyButton"), active or not.
    SceneObject* Find(std::string_view path) const;

    /// The first T on an active object, roots in order, depth first.
    template <class T>
    T* FindFirst() const;
    /// Every T, on active objects only unless includeInactive.
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const;

private:
    friend class SceneObject;
    friend class Runtime;

    std::string _name;
    bool _running = false;
    std::vector<std::unique_ptr<SceneObject>> _roots;
};

} // namespace Engine

#include "engine/core/SceneObject.h"

namespace Engine {

template <class T>
T* Scene::FindFirst() const {
    for (const auto& root : _roots) {
        if (!root->ActiveInHierarchy()) continue;
        if (T* found = root->GetComponentInChildren<T>()) return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindAll(bool includeInactive) const {
    std::vector<T*> all;
    for (const auto& root : _roots) {
        if (!includeInactive && !root->ActiveInHierarchy()) continue;
        auto found = root->GetComponentsInChildren<T>(includeInactive);
        all.insert(all.end(), found.begin(), found.end());
    }
    return all;
}

} // namespace Engine
