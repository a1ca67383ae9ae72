/*
 * Keeps the object tree consistent while objects are created, moved, switched on or off and freed.
 * Each object is owned by its parent's child list or its scene's root list, and moving one takes
 * the owning pointer out of one list and puts it into the other. Structural changes update the
 * links and the cached active flags first and call the lifecycle last, so its steps see the
 * finished tree. They also advance a shared revision number by which cached lookups can be
 * recognised as stale.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Rotation.h"
#include "engine/services/Log.h"

#include <algorithm>

namespace Engine {

namespace {
// One counter for all objects: a change in any tree moves it, so an equal value means that no
// noted change happened in between.
uint64_t hierarchyRevision = 0;
}

uint64_t SceneObject::HierarchyRevision() {
    return hierarchyRevision;
}

void SceneObject::NoteHierarchyChange() {
    ++hierarchyRevision;
}

// The transform is always the first component, which lets the destructor free it last.
SceneObject::SceneObject(std::string name, std::unique_ptr<Transform> transform) : _name(std::move(name)) {
    if (!transform) transform = std::make_unique<Transform>();
    _transform = transform.get();
    _transform->_object = this;
    _components.push_back(std::move(transform));
}

SceneObject::~SceneObject() {
    NoteHierarchyChange();
    // Children first, then components from the last to the transform, which the others may use.
    _children.clear();
    // Popped one at a time because the order in which a vector destroys its elements is not
    // something to rely on.
    while (!_components.empty())
        _components.pop_back();
    // Again at the end, in case something cached this object while it was being torn down.
    NoteHierarchyChange();
}

// Without a parent the object becomes a root of the active scene. The returned pointer does not
// own; the parent or the scene does.
SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(std::move(name));
    if (parent) return parent->AdoptChild(std::move(object));
    Runtime* runtime = Runtime::Current();
    if (!runtime) {
        Log::Error("SceneObject::Create: no runtime is running; give the object a parent or create a runtime "
                   "first.");
        return nullptr;
    }
    return runtime->ActiveScene().Add(std::move(object));
}

bool SceneObject::IsInRunningScene() const {
    return _scene && _scene->IsRunning();
}

// Under an inactive parent only _activeSelf changes: the hierarchy flag stays false, so no
// lifecycle step runs until the parent is activated.
void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    bool wasActive = _activeInHierarchy;
    _activeSelf = active;
    RefreshActiveInHierarchy(_parent ? _parent->_activeInHierarchy : true);
    RunActivationChange(wasActive);
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Warning("SetLayer: layer " + std::to_string(layer) + " of '" + _name +
                     "' is outside 0 to 31; it stays " + std::to_string(_layer) + ".");
        return;
    }
    _layer = layer;
}

void SceneObject::RefreshActiveInHierarchy(bool parentActive) {
    NoteHierarchyChange();
    _activeInHierarchy = parentActive && _activeSelf;
    for (auto& child : _children)
        child->RefreshActiveInHierarchy(_activeInHierarchy);
}

void SceneObject::SetSceneRecursive(Scene* scene) {
    NoteHierarchyChange();
    _scene = scene;
    for (auto& child : _children)
        child->SetSceneRecursive(scene);
}

// Starts at the parent, so an object is not its own ancestor; SetParent and AdoptChild therefore
// test for the object itself separately.
bool SceneObject::IsAncestorOf(const SceneObject& other) const {
    for (const SceneObject* p = other._parent; p; p = p->_parent) {
        if (p == this) return true;
    }
    return false;
}

// Hands ownership to the caller, who frees the object by dropping the result; null means that no
// list held it. _scene is left unchanged, and AttachTo sets it anew.
std::unique_ptr<SceneObject> SceneObject::DetachFromOwner() {
    NoteHierarchyChange();
    auto take = [this](std::vector<std::unique_ptr<SceneObject>>& list) -> std::unique_ptr<SceneObject> {
        auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
        if (it == list.end()) return nullptr;
        // Moved out before the erase, which would otherwise free the object.
        std::unique_ptr<SceneObject> self = std::move(*it);
        list.erase(it);
        return self;
    };
    std::unique_ptr<SceneObject> self;
    if (_parent) {
        self = take(_parent->_children);
    } else if (_scene) {
        self = take(_scene->_roots);
    }
    _parent = nullptr;
    _transform->MarkWorldDirty();
    return self;
}

// Only links the object in. The caller still has to refresh the active flags and run the
// activation change.
void SceneObject::AttachTo(SceneObject* parent, Scene* scene, std::unique_ptr<SceneObject> self) {
    NoteHierarchyChange();
    _parent = parent;
    _transform->MarkWorldDirty();
    SetSceneRecursive(scene);
    if (parent) {
        parent->_children.push_back(std::move(self));
    } else if (scene) {
        scene->_roots.push_back(std::move(self));
    }
}

// A null parent makes the object a root of its current scene. All refusals come before the first
// change, so a refused call leaves the tree as it was.
void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
    if (parent == _parent) return;
    if (parent == this || (parent && IsAncestorOf(*parent))) {
        Log::Error("SetParent: '" + _name + "' cannot be put under '" + parent->_name +
                   "', which is itself or one of its children.");
        return;
    }
    if (!_parent && !_scene) {
        Log::Error("SetParent: '" + _name + "' is detached; use AdoptChild or Scene::Add to place it.");
        return;
    }
    Scene* targetScene = parent ? parent->_scene : _scene;
    if (parent && !targetScene && _scene) {
        Log::Error("SetParent: '" + _name + "' cannot move from a scene into a template ('" + parent->_name +
                   "').");
        return;
    }

    // World values are read before the move, because afterwards they would follow from the new
    // parent.
    Vector3 position = _transform->Position();
    Quaternion rotation = _transform->Rotation();
    Vector3 scale = _transform->LossyScale();
    bool wasActive = _activeInHierarchy;

    std::unique_ptr<SceneObject> self = DetachFromOwner();
    AttachTo(parent, targetScene, std::move(self));
    if (keepWorldPose) {
        _transform->SetPosition(position);
        _transform->SetRotation(rotation);
        Vector3 parentScale = parent ? parent->_transform->LossyScale() : Vector3(1.0f);
        // A world scale of 6 under a parent scale of 2 gives a local scale of 3. For a parent
        // scale near zero the world value is kept, which avoids dividing by it.
        auto divide = [](float a, float b) { return std::fabs(b) < 1e-8f ? a : a / b; };
        _transform->SetLocalScale(
            {divide(scale.x, parentScale.x), divide(scale.y, parentScale.y), divide(scale.z, parentScale.z)});
    }
    RefreshActiveInHierarchy(parent ? parent->_activeInHierarchy : true);
    RunActivationChange(wasActive);
}

// Compares the state before and after, so moving an object between two active parents runs no
// lifecycle step. Call it after the flags have been refreshed.
void SceneObject::RunActivationChange(bool wasActive) {
    Runtime* runtime = Runtime::Current();
    if (!runtime || !IsInRunningScene() || wasActive == _activeInHierarchy) return;
    if (_activeInHierarchy) {
        runtime->GetLifecycle().Activate(*this);
    } else {
        runtime->GetLifecycle().Deactivate(*this);
    }
}

// Takes a detached object only; SetParent is the way to move one that already has a place.
// Activation comes last, once the parent, scene and active flags are set.
SceneObject* SceneObject::AdoptChild(std::unique_ptr<SceneObject> child) {
    if (!child) return nullptr;
    SceneObject* raw = child.get();
    if (raw->_parent || raw == this || raw->IsAncestorOf(*this)) {
        Log::Error("AdoptChild: '" + raw->_name + "' is not a detached object.");
        return nullptr;
    }
    raw->AttachTo(this, _scene, std::move(child));
    raw->RefreshActiveInHierarchy(_activeInHierarchy);
    Runtime* runtime = Runtime::Current();
    if (runtime && raw->IsInRunningScene() && raw->_activeInHierarchy) runtime->GetLifecycle().Activate(*raw);
    return raw;
}

// Zero means either the first place or no list at all.
size_t SceneObject::SiblingIndex() const {
    const auto* list = _parent ? &_parent->_children : (_scene ? &_scene->_roots : nullptr);
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i) {
        if ((*list)[i].get() == this) return i;
    }
    return 0;
}

void SceneObject::SetSiblingIndex(size_t index) {
    auto* list = _parent ? &_parent->_children : (_scene ? &_scene->_roots : nullptr);
    if (!list) return;
    size_t current = SiblingIndex();
    // The index is the final position, clamped to the last place. Moving A to 2 in A B C D first
    // leaves B C D, then gives B C A D.
    index = std::min(index, list->size() - 1);
    if (current == index) return;
    std::unique_ptr<SceneObject> self = std::move((*list)[current]);
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(current));
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
    NoteHierarchyChange();
}

std::string SceneObject::Path() const {
    return _parent ? _parent->Path() + "/" + _name : _name;
}

// Follows one name per pass and takes the first child that matches, without trying a later child
// of the same name if the rest of the path fails. An empty path gives this object.
SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty() && current) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const auto& child : current->_children) {
            if (child->_name == part) {
                next = child.get();
                break;
            }
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(current);
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    if (dynamic_cast<Transform*>(component.get())) {
        Log::Error("AddComponent: '" + _name + "' already has its transform; a second one is refused.");
        return nullptr;
    }
    Component* raw = component.get();
    // Owner and execution order are set before Refresh hands the component to the lifecycle. On an
    // inactive object or outside a running scene that step is left to a later activation.
    raw->_object = this;
    raw->_order = raw->Type().executionOrder;
    _components.push_back(std::move(component));
    NoteHierarchyChange();
    Runtime* runtime = Runtime::Current();
    if (runtime && IsInRunningScene() && _activeInHierarchy) runtime->GetLifecycle().Refresh(*raw);
    return raw;
}

// Runs no lifecycle teardown itself; Runtime::DestroyNow does that before calling here. The
// revision moves both before and after the erase, so anything cached while the component's
// destructor runs is outdated too.
void SceneObject::RemoveComponent(Component* component) {
    NoteHierarchyChange();
    auto it = std::find_if(_components.begin(), _components.end(),
                           [&](const auto& c) { return c.get() == component; });
    if (it != _components.end()) _components.erase(it);
    NoteHierarchyChange();
}

} // namespace Engine
