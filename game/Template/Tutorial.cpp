/*
 * Shows one of two hint panels on request and hides it again after a delay. ShowTutor clears both
 * panels through FalseTutor, switches on at most one, records it in the settings and starts Wait,
 * which ends in FalseTutor again.
 */
#include "Template/Tutorial.h"

#include "engine/core/TypeInfo.h"
#include "engine/services/SettingsStore.h"

namespace {
Engine::TypeRegistration<Tutorial, Engine::Component> registration;

constexpr double HintSeconds = 5.0;
} // namespace

void Tutorial::Describe(Engine::TypeBuilder<Tutorial>& type) {
    type.Field("_tutor1", &Tutorial::_tutor1)
        .Field("_tutor2", &Tutorial::_tutor2)
        .Method("FalseTutor", &Tutorial::FalseTutor)
        .Method("ShowTutor", &Tutorial::ShowTutor)
        .Method("Wait", &Tutorial::Wait);
}

void Tutorial::OnStart() {
    FalseTutor();
}

void Tutorial::FalseTutor() {
    if (_tutor1) _tutor1->SetActive(false);
    if (_tutor2) _tutor2->SetActive(false);
}

void Tutorial::ShowTutor(int x) {
    // Hiding both first keeps the panels exclusive: x = 2 while panel 1 is up replaces it, and a
    // request for a hint already recorded leaves neither visible.
    FalseTutor();
    // The key is stored even when its panel is not assigned: the hint had its one chance.
    if (x == 2 && Engine::Settings::GetInt("_tutor2") == 0) {
        if (_tutor2) _tutor2->SetActive(true);
        Engine::Settings::SetInt("_tutor2", 1);
    } else if (x == 1 && Engine::Settings::GetInt("_tutor1") == 0) {
        if (_tutor1) _tutor1->SetActive(true);
        Engine::Settings::SetInt("_tutor1", 1);
    }
    StartRoutine("Wait");
}

Engine::Routine Tutorial::Wait() {
    co_await Engine::Seconds(HintSeconds);
    FalseTutor();
}
