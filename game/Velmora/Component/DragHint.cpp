/*
 * Hides a hint object once a drag is seen, through a static flag shared by all instances. OnUpdate
 * polls the drag area and sets the flag; OnEnable reads it, so hints enabled later switch
 * themselves off.
 */
#include "Velmora/Component/DragHint.h"

#include "Template/EventData.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

namespace Velmora::Component {

bool DragHint::_dismissed = false;

namespace {
Engine::TypeRegistration<DragHint, Engine::Component> registration;

struct StartupHook {
    StartupHook() {
        // The flag outlives scenes, so it is cleared before a scene can enable a hint.
        Engine::Runtime::AddStartupHook(Engine::StartupPhase::BeforeFirstSceneLoad, &DragHint::ResetForRun);
    }
} startupHook;
} // namespace

void DragHint::OnEnable() {
    if (_dismissed) GetSceneObject().SetActive(false);
}

void DragHint::OnUpdate() {
    const EventData* area = EventData::McThis.Get();
    if (!area || !area->Data().dragging) return;
    _dismissed = true;
    GetSceneObject().SetActive(false);
}

} // namespace Velmora::Component
