/*
 * Copies a hierarchy in two passes. CloneObject first builds the whole tree of new objects and
 * components and records which copy belongs to which source; CloneHierarchy then copies the fields
 * and passes that record along, so that references can be mapped. Instantiate adds logging, the
 * baking of painted surfaces and the root pose, and only as its last step hands the finished copy
 * to the parent or the active scene, which then owns it.
 */
#include "engine/data/Instantiate.h"

#include "engine/paint/PaintableSurface.h"

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/data/Template.h"
#include "engine/services/Log.h"

namespace Engine {

namespace {

// A source and its copy whose fields are still to be copied. Both pointers are borrowed: the tree
// being built owns the copy.
struct PendingCopy {
    const Component* from;
    Component* to;
};

std::unique_ptr<SceneObject> CloneObject(const SceneObject& source, CopyContext& context,
                                         std::vector<PendingCopy>& pending,
                                         std::vector<std::string>& errors) {
    const Transform& sourceTransform = source.GetTransform();
    std::unique_ptr<Transform> transform;
    const TypeInfo& transformType = sourceTransform.Type();
    // A plain Transform needs no factory: transform stays null, and the SceneObject constructor
    // has to supply one, because GetTransform() is called on the copy right after it.
    if (typeid(sourceTransform) != typeid(Transform)) {
        if (transformType.create) {
            std::unique_ptr<Object> created = transformType.create();
            // Ownership moves only once the cast has succeeded; until then created still deletes
            // whatever the factory made.
            if (auto* t = dynamic_cast<Transform*>(created.get())) {
                created.release();
                transform.reset(t);
            }
        }
        if (!transform)
            errors.push_back("cannot copy the transform type " + transformType.name + " of '" +
                             source.Name() + "'");
    }
    auto copy = std::make_unique<SceneObject>(source.Name(), std::move(transform));
    copy->SetContentId(source.ContentId());
    copy->SetLayer(source.Layer());
    copy->SetActive(source.ActiveSelf());
    // The object and its transform are both mapped, since a reference may point to either.
    context.remap[&source] = copy.get();
    context.remap[&sourceTransform] = &copy->GetTransform();
    pending.push_back({&sourceTransform, &copy->GetTransform()});

    for (const auto& component : source.Components()) {
        // The transform is in the component list too, but the copy already got its own through the
        // constructor.
        if (component.get() == &sourceTransform) continue;
        const TypeInfo& type = component->Type();
        if (!type.create) {
            errors.push_back("cannot copy " + type.name + " on '" + source.Path() +
                             "': the type is not registered with a TypeRegistration");
            continue;
        }
        std::unique_ptr<Object> created = type.create();
        auto* componentCopy = dynamic_cast<Component*>(created.get());
        if (!componentCopy) {
            errors.push_back("cannot copy " + type.name + ": its factory made something else");
            continue;
        }
        created.release();
        componentCopy->SetEnabled(component->IsEnabled());
        copy->AddComponent(std::unique_ptr<Component>(componentCopy));
        context.remap[component.get()] = componentCopy;
        pending.push_back({component.get(), componentCopy});
    }
    // Children share one context and one pending list, so a reference from one branch to another
    // can still be mapped.
    for (const auto& child : source.Children()) {
        copy->AdoptChild(CloneObject(*child, context, pending, errors));
    }
    return copy;
}

} // namespace

// Errors do not stop the copy: a component that cannot be made is left out and the rest is
// returned. Messages are appended to the caller's list, or dropped when there is none.
std::unique_ptr<SceneObject> CloneHierarchy(const SceneObject& source, std::vector<std::string>* errorsOut) {
    CopyContext context;
    std::vector<PendingCopy> pending;
    std::vector<std::string> errors;
    std::unique_ptr<SceneObject> copy = CloneObject(source, context, pending, errors);
    // Fields second, once every copy exists, so inner references can be mapped.
    for (const PendingCopy& item : pending) {
        // Both sides become Object* before they become void*, so field->copy gets the address of
        // the Object base whatever the component's type; a direct conversion from Component* could
        // give another address.
        const void* from = static_cast<const Object*>(item.from);
        void* to = static_cast<Object*>(item.to);
        for (const FieldInfo* field : item.from->Type().AllFields())
            field->copy(from, to, context);
    }
    if (errorsOut) errorsOut->insert(errorsOut->end(), errors.begin(), errors.end());
    return copy;
}

// The returned pointer is borrowed from the parent or scene that owns the copy. Copy errors are
// logged and the incomplete copy is still placed.
SceneObject* Instantiate(const SceneObject& source, SceneObject* parent) {
    std::vector<std::string> errors;
    std::unique_ptr<SceneObject> copy = CloneHierarchy(source, &errors);
    for (const std::string& error : errors)
        Log::Error("Instantiate: " + error);
    // Painted surfaces bake now, hidden ones too (a chair's details shown later in the shop), so
    // that no frame of play bakes.
    copy->Walk([](SceneObject& object) {
        for (const auto& component : object.Components())
            if (auto* surface = ComponentCast::To<PaintableSurface>(component.get())) surface->Prewarm();
    });
    // Under a parent the copy keeps the source's local pose; at the root it takes its world pose.
    if (parent) return parent->AdoptChild(std::move(copy));
    // A source without a parent needs no change, as its local pose, already copied, is its world
    // pose. Otherwise the world values are written as local ones: a child at x 2 under an
    // unrotated, unscaled parent at x 10 becomes a root at x 12.
    if (source.Parent()) {
        Transform& transform = copy->GetTransform();
        transform.SetLocalPosition(source.GetTransform().Position());
        transform.SetLocalRotation(source.GetTransform().Rotation());
        transform.SetLocalScale(source.GetTransform().LossyScale());
    }
    Runtime* runtime = Runtime::Current();
    if (!runtime) {
        Log::Error("Instantiate: no runtime is running; '" + source.Name() +
                   "' was not copied into a scene.");
        // copy still owns the hierarchy here, so returning destroys it.
        return nullptr;
    }
    return runtime->ActiveScene().Add(std::move(copy));
}

SceneObject* Instantiate(const Template& source, SceneObject* parent) {
    if (!source.Root()) {
        Log::Error("Instantiate: the template " + source.Path() + " is empty.");
        return nullptr;
    }
    return Instantiate(*source.Root(), parent);
}

namespace Detail {
// The position in the component list links source and copy: a source at index 2 gives the copy's
// entry at index 2. The result is null when nothing was placed or the copy's list is too short.
Component* InstantiateComponent(const Component& source, SceneObject* parent) {
    const SceneObject& object = source.GetSceneObject();
    size_t index = 0;
    for (const auto& component : object.Components()) {
        if (component.get() == &source) break;
        ++index;
    }
    SceneObject* copy = Instantiate(object, parent);
    if (!copy || index >= copy->Components().size()) return nullptr;
    return copy->Components()[index].get();
}
} // namespace Detail

} // namespace Engine
