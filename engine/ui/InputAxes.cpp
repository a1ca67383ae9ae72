/*
 * Answers axis reads from two sources kept in one state per runtime: the enabled joysticks and a
 * map of values set from code. Joysticks add and remove themselves, and a read asks them first,
 * then the map. Reading, clearing and removing use only state that already exists; setting and
 * adding may create it.
 */
#include "engine/ui/InputAxes.h"

#include "engine/core/Ref.h"
#include "engine/math/Mathf.h"
#include "engine/scenario/InputRecorder.h"
#include "engine/services/Log.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RuntimeLocal.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace Engine {

namespace {

struct AxisState {
    std::vector<Ref<Joystick>> joysticks; // in the order they were enabled
    std::map<std::string, float, std::less<>> values;
};

AxisState* State(bool create) {
    return RuntimeLocal<AxisState>::Get(create);
}

} // namespace

float InputAxes::Get(std::string_view name) {
    AxisState* state = State(false);
    if (!state) return 0.0f;
    // A held stick wins even at its centre: with 0.8 set from code, a stick held at 0 makes the
    // axis read 0.
    for (const Ref<Joystick>& ref : state->joysticks) {
        Joystick* joystick = ref.Get();
        float value = 0.0f;
        if (joystick && joystick->IsHeld() && joystick->ReadAxis(name, value)) return value;
    }
    auto it = state->values.find(name);
    return it == state->values.end() ? 0.0f : it->second;
}

void InputAxes::Set(std::string_view name, float value) {
    if (std::isnan(value)) {
        Log::Warning("InputAxes: a value that is not a number for axis \"" + std::string(name) +
                     "\" is ignored.");
        return;
    }
    AxisState* state = State(true);
    if (!state) {
        Log::Warning("InputAxes: no runtime is running; axis \"" + std::string(name) + "\" is not set.");
        return;
    }
    float clamped = Mathf::Clamp(value, -1.0f, 1.0f);
    // The recorder gets the clamped value, the same one that is stored, so 1.5 is recorded as 1.
    InputRecorder::Axis(name, clamped);
    state->values.insert_or_assign(std::string(name), clamped);
}

void InputAxes::Clear() {
    if (AxisState* state = State(false)) state->values.clear();
}

void InputAxes::AddJoystick(Joystick& joystick) {
    AxisState* state = State(true);
    if (!state) return;
    // Drops empty references and this joystick's earlier entry, so adding it again moves it to the
    // end instead of listing it twice.
    std::erase_if(state->joysticks, [&](const Ref<Joystick>& ref) { return !ref || ref == &joystick; });
    state->joysticks.emplace_back(&joystick);
}

void InputAxes::RemoveJoystick(Joystick& joystick) {
    AxisState* state = State(false);
    if (!state) return;
    std::erase_if(state->joysticks, [&](const Ref<Joystick>& ref) { return !ref || ref == &joystick; });
}

} // namespace Engine
