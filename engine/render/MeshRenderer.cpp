/*
 * Manages material slots through two lists with the same indices: materials says what each slot
 * shows, and _owned keeps private copies alive. A slot counts as private only while both name the
 * same material.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"

namespace Engine {

namespace {
TypeRegistration<MeshRenderer, Component> registration;
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& type) {
    type.Field("materials", &MeshRenderer::materials);
}

Ref<Material> MeshRenderer::MaterialAt(int slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= materials.size()) return nullptr;
    return materials[static_cast<size_t>(slot)];
}

Material* MeshRenderer::SetInstanceMaterial(int slot, std::unique_ptr<Material> material) {
    if (slot < 0) {
        Log::Warning("MeshRenderer '" + Name() + "': material slot " + std::to_string(slot) +
                     " does not exist.");
        return nullptr;
    }
    size_t index = static_cast<size_t>(slot);
    // Both lists only grow here; slots skipped over stay null.
    if (materials.size() <= index) materials.resize(index + 1);
    if (_owned.size() <= index) _owned.resize(index + 1);
    Material* raw = material.get();
    materials[index] = Ref<Material>(raw);
    // The old copy goes after the slot has stopped naming it.
    _owned[index] = std::move(material);
    return raw;
}

// Repeated calls return the same copy until the slot is given another material. A negative slot
// falls through to SetInstanceMaterial, which warns and returns null.
Material* MeshRenderer::InstanceMaterial(int slot) {
    if (HasInstanceMaterial(slot)) return _owned[static_cast<size_t>(slot)].get();
    Ref<Material> shared = MaterialAt(slot);
    return SetInstanceMaterial(slot, shared ? shared->Clone() : std::make_unique<Material>());
}

// A copy that was replaced in materials stays in _owned but no longer counts, so InstanceMaterial
// then clones the newcomer.
bool MeshRenderer::HasInstanceMaterial(int slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= _owned.size()) return false;
    const auto& owned = _owned[static_cast<size_t>(slot)];
    // Content or code may have put another material in the slot since.
    return owned && materials.size() > static_cast<size_t>(slot) &&
           materials[static_cast<size_t>(slot)] == owned.get();
}

} // namespace Engine
