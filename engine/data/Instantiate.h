#pragma once
// Copies of hierarchies. The copy gets every authored field of every component (run-time fields
// start at their initial values); references that point inside the copied hierarchy point to the
// copies, all others are kept. Instantiate places the copy at the root of the running scene with
// the source's world pose (or under parent with the source's local pose), and runs its creation
// and enabling steps at once.
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Component;
class SceneObject;
class Template;

/// A detached copy (nothing runs); errors name what could not be copied.
std::unique_ptr<SceneObject> CloneHierarchy(const SceneObject& source,
                                            std::vector<std::string>* errors = nullptr);

SceneObject* Instantiate(const SceneObject& source, SceneObject* parent = nullptr);
SceneObject* Instantiate(const Template& source, SceneObject* parent = nullptr);

/// Copies the component's object and returns the matching component of the copy.
template <class T>
T* Instantiate(const T& sourceComponent, SceneObject* parent = nullptr);

namespace Detail {
Component* InstantiateComponent(const Component& source, SceneObject* parent);
}

template <class T>
T* Instantiate(const T& sourceComponent, SceneObject* parent) {
    return static_cast<T*>(Detail::InstantiateComponent(sourceComponent, parent));
}

} // namespace Engine
