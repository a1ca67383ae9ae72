#include "Template/FixMobileDepth.h"

#include "engine/camera/Camera.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"

namespace {
Engine::TypeRegistration<FixMobileDepth, Engine::Component> registration;
}

void FixMobileDepth::OnCreate() {
    Engine::Camera* camera = GetComponent<Engine::Camera>();
    if (!camera) {
        Engine::Log::Warning("FixMobileDepth: There is no Camera on '" + Name() + "'.");
        return;
    }
    // The mode is a set of flags: add depth, leave the others as they are.
    using Mode = Engine::DepthTextureMode;
    camera->depthTextureMode =
        static_cast<Mode>(static_cast<int>(camera->depthTextureMode) | static_cast<int>(Mode::Depth));
}
