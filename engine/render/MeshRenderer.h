#pragma once
// Draws its object's MeshFilter mesh with a material (slot 0; a mesh has one index list). Slots
// hold shared material assets, or private copies handed over with SetInstanceMaterial, which the
// renderer owns and frees with itself.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"

#include <memory>
#include <vector>

namespace Engine {

template <class T>
class TypeBuilder;

class MeshRenderer : public Component {
public:
    /// Authored: "materials" (asset paths).
    static void Describe(TypeBuilder<MeshRenderer>& type);

    std::vector<Ref<Material>> materials;

    const std::vector<Ref<Material>>& Materials() const { return materials; }
    /// Null when the slot is out of range, empty, or its material is gone.
    Ref<Material> MaterialAt(int slot) const;

    /// Puts a private copy into a slot (growing the list when needed), freeing the copy it held
    /// before; returns it. Null empties the slot. A negative slot is refused with a warning.
    Material* SetInstanceMaterial(int slot, std::unique_ptr<Material> material);
    /// The slot's private copy, made on first use from the shared material there (or a plain
    /// white one), so changing it changes this renderer only.
    Material* InstanceMaterial(int slot);
    bool HasInstanceMaterial(int slot) const;

private:
    std::vector<std::unique_ptr<Material>> _owned; // by slot; null where the slot is shared
};

} // namespace Engine
