/*
 * Defines the constructor and destructor where SceneObject is a complete type, as the unique_ptr
 * member needs for deletion.
 */
#include "engine/data/Template.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
TypeRegistration<Template, Asset> registration;
}

Template::Template() = default;
Template::~Template() = default;

// Destroys the hierarchy held before, if there was one.
void Template::SetRoot(std::unique_ptr<SceneObject> root) {
    _root = std::move(root);
}

} // namespace Engine
