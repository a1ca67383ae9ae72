#pragma once
// A scene object: a name, its own active flag, a layer (0 to 31), a transform (always its first
// component), further components in order, and children in order. A root object belongs to a
// scene, to a template (whose components never run), or to whoever holds it detached.
#include "engine/core/ComponentCast.h"
#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Component;
class Transform;
class Scene;

class SceneObject final : public Object {
public:
    /// A detached object; hand it to a scene with Scene::Add or to a parent with AdoptChild.
    explicit SceneObject(std::string name = "Object", std::unique_ptr<Transform> transform = nullptr);
    ~SceneObject() override;

    /// A new active object at the root of the running scene, or under parent (in parent's scene).
    static SceneObject* Create(std::string name, SceneObject* parent = nullptr);

    const std::string& Name() const override { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    /// Activating runs the creation and enabling steps of what becomes active, as one batch, before
    /// this returns; deactivating runs their disabling steps and stops their routines.
    void SetActive(bool active);

    /// The id it has in its content file (empty for objects made in code).
    const std::string& ContentId() const { return _contentId; }
    void SetContentId(std::string id) { _contentId = std::move(id); }

    int Layer() const { return _layer; }
    void SetLayer(int layer);

    Transform& GetTransform() const { return *_transform; }
    Scene* GetScene() const { return _scene; }
    /// In a scene that is running (not a template, not a scene still being built).
    bool IsInRunningScene() const;

    // Hierarchy
    SceneObject* Parent() const { return _parent; }
    size_t ChildCount() const { return _children.size(); }
    SceneObject* Child(size_t index) const {
        return index < _children.size() ? _children[index].get() : nullptr;
    }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return _children; }
    /// Moves the object under parent (null: to its scene's root) as the last child. With
    /// keepWorldPose the world position, rotation and (as far as it can) scale stay as they were.
    /// Refuses, with an error, to make an object its own ancestor.
    void SetParent(SceneObject* parent, bool keepWorldPose = true);
    /// Takes a detached object as the last child.
    SceneObject* AdoptChild(std::unique_ptr<SceneObject> child);
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    bool IsAncestorOf(const SceneObject& other) const;
    /// "Parent/Child/Grandchild" from the root.
    std::string Path() const;
    /// A descendant by relative path ("Shop/BuyButton"), active or not.
    SceneObject* FindChild(std::string_view path) const;

    // Components
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* result = component.get();
        AddComponent(std::unique_ptr<Component>(std::move(component)));
        return result;
    }
    /// Adds a component; on an active object of a running scene its creation and enabling run now.
    Component* AddComponent(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    /// First component that is a T (subtypes match), in component order.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    /// First T on this object or its active descendants, depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    /// Every T on this object and its active descendants, depth first.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// First T on this object or its ancestors.
    template <class T>
    T* GetComponentInParent() const;

    /// Depth-first walk over this object and its descendants (all of them, or active ones only).
    template <class F>
    void Walk(F&& visit, bool activeOnly = false);

    /// Rises whenever any object is made, destroyed, moved in the hierarchy or among its siblings,
    /// activated or deactivated, or gains, loses, enables or disables a component; caches of what
    /// the hierarchy holds (the pointer targets of the screens) are rebuilt when it moved.
    static uint64_t HierarchyRevision();

private:
    static void NoteHierarchyChange();

    friend class Scene;
    friend class Lifecycle;
    friend class Runtime;

    std::unique_ptr<SceneObject> DetachFromOwner();
    void AttachTo(SceneObject* parent, Scene* scene, std::unique_ptr<SceneObject> self);
    void RefreshActiveInHierarchy(bool parentActive);
    /// Runs the creation and enabling, or the disabling, that a change of ActiveInHierarchy calls for.
    void RunActivationChange(bool wasActive);
    void SetSceneRecursive(Scene* scene);
    void RemoveComponent(Component* component);

    std::string _name;
    std::string _contentId;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    int _layer = 0;
    Transform* _transform = nullptr; // owned by _components[0]
    SceneObject* _parent = nullptr;  // the parent owns this object
    Scene* _scene = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<std::unique_ptr<SceneObject>> _children;
};

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& component : _components) {
        if (auto* match = ComponentCast::To<T>(component.get())) return match;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> matches;
    for (const auto& component : _components) {
        if (auto* match = ComponentCast::To<T>(component.get())) matches.push_back(match);
    }
    return matches;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (T* own = GetComponent<T>()) return own;
    for (const auto& child : _children) {
        if (!includeInactive && !child->_activeInHierarchy) continue;
        if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> matches;
    const_cast<SceneObject*>(this)->Walk(
        [&](SceneObject& object) {
            for (const auto& component : object._components) {
                if (auto* match = ComponentCast::To<T>(component.get())) matches.push_back(match);
            }
        },
        !includeInactive);
    return matches;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* object = this; object; object = object->_parent) {
        if (T* found = object->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class F>
void SceneObject::Walk(F&& visit, bool activeOnly) {
    visit(*this);
    for (size_t i = 0; i < _children.size(); ++i) {
        SceneObject* child = _children[i].get();
        if (activeOnly && !child->_activeInHierarchy) continue;
        child->Walk(visit, activeOnly);
    }
}

} // namespace Engine

#include "engine/core/Component.h"
