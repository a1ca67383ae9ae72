/*
 * Keeps the shared list of enabled casters in step with each component's enable and disable calls.
 */
#include "engine/render/ShadowCaster.h"

#include "engine/core/EnabledList.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
TypeRegistration<ShadowCaster, Component> registration;
} // namespace

void ShadowCaster::Describe(TypeBuilder<ShadowCaster>& type) {
    type.Field("blob", &ShadowCaster::blob);
}

ShadowCaster::~ShadowCaster() {
    // Destroying a caster that is still enabled would leave a dangling pointer in the list; after
    // OnDisable the flag is false.
    if (_listed) EnabledList<ShadowCaster>::Remove(this);
}

const std::vector<ShadowCaster*>& ShadowCaster::Enabled() {
    return EnabledList<ShadowCaster>::Items();
}

void ShadowCaster::OnEnable() {
    EnabledList<ShadowCaster>::Add(this);
    _listed = true;
}

void ShadowCaster::OnDisable() {
    EnabledList<ShadowCaster>::Remove(this);
    _listed = false;
}

} // namespace Engine
