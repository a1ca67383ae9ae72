/*
 * Chooses a scene object as CurWow and shows it for a limited time. ShoveWow cancels the running
 * Shove and hides the old object, then lets PickFrom or ObjWow replace CurWow and starts Shove.
 * CurWow is the state they share, so hiding must come before replacing.
 */
#include "Template/Wow.h"

#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"

namespace {
Engine::TypeRegistration<Wow, Engine::Component> registration;
}

void Wow::Describe(Engine::TypeBuilder<Wow>& type) {
    type.Field("CurWow", &Wow::CurWow)
        .Field("TimeWaitWow", &Wow::TimeWaitWow)
        .Field("ListSmallWow", &Wow::ListSmallWow)
        .Field("ListBigWow", &Wow::ListBigWow)
        .Field("ObjWow", &Wow::ObjWow)
        .Method("ShoveWow", &Wow::ShoveWow)
        .Method("Shove", &Wow::Shove);
}

// Replaces CurWow only on success. With an empty list the previous, already hidden object stays in
// CurWow, and the false result keeps ShoveWow from showing it again.
bool Wow::PickFrom(const std::vector<Engine::Ref<Engine::SceneObject>>& list, const char* listName) {
    if (list.empty()) {
        Engine::Log::Warning("Wow: " + std::string(listName) + " on '" + Name() +
                             "' is empty; no praise pop-up is shown.");
        return false;
    }
    CurWow = list[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(list.size())))];
    return true;
}

void Wow::ShoveWow(std::string type) {
    if (CurWow) {
        // Without this the old Shove would wake during the new pop-up and hide it early.
        StopRoutines("Shove");
        CurWow->SetActive(false);
    }
    bool picked = true;
    if (type == "big")
        picked = PickFrom(ListBigWow, "ListBigWow");
    else if (type == "small")
        picked = PickFrom(ListSmallWow, "ListSmallWow");
    else if (type == "obj")
        CurWow = ObjWow;
    if (!picked) return;
    if (!CurWow) {
        // Nothing chosen yet, an unassigned ObjWow, or a list entry that is gone.
        Engine::Log::Warning("Wow: There is no praise pop-up to show for \"" + type + "\" on '" + Name() +
                             "'.");
        return;
    }
    StartRoutine("Shove");
}

Engine::Routine Wow::Shove() {
    if (CurWow) CurWow->SetActive(true);
    co_await Engine::Seconds(TimeWaitWow);
    if (CurWow) CurWow->SetActive(false);
}
