/*
 * Registers Sprite as an Asset type and binds its authored fields, the texture as a content path
 * rather than a plain string.
 */
#include "engine/ui/Sprite.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
TypeRegistration<Sprite, Asset> registration;
}

void Sprite::Describe(TypeBuilder<Sprite>& type) {
    type.Field("name", &Sprite::name)
        .ContentPathField("texture", &Sprite::texture)
        .Field("pixelSize", &Sprite::pixelSize)
        .Field("border", &Sprite::border);
}

} // namespace Engine
