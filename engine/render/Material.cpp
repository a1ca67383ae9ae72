/*
 * Registers Material as an asset type with its authored fields, and clones a material through that
 * same field list.
 */
#include "engine/render/Material.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
TypeRegistration<Material, Asset> registration;
}

void Material::Describe(TypeBuilder<Material>& type) {
    type.Field("color", &Material::color)
        .ContentPathField("texture", &Material::texture)
        .Field("grain", &Material::grain)
        .Field("bareColor", &Material::bareColor);
}

std::unique_ptr<Material> Material::Clone() const {
    auto copy = std::make_unique<Material>();
    // Every registered field, so fields added later are copied too.
    CopyContext context;
    // If the type is not found, the copy keeps its default values and gets only the name.
    if (const TypeInfo* info = TypeRegistry::Find(typeid(Material))) {
        for (const FieldInfo* field : info->AllFields())
            field->copy(static_cast<const Object*>(this), static_cast<Object*>(copy.get()), context);
    }
    // Name() prefers _cloneName, so a clone of a clone of "Wood" is named "Wood (Instance)
    // (Instance)".
    copy->_cloneName = Name() + " (Instance)";
    return copy;
}

} // namespace Engine
