/*
 * Compares the character's position with an axis-aligned box in each physics step and turns the
 * first hit into a win. After its own win the zone relies on the manager's OnLevelWin to set _over
 * through the handler from OnStart. _reached, by contrast, records only a win made by this zone.
 */
#include "Template/GoalZone.h"

#include "Template/LevelManager.h"

#include "engine/animation/Animator.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"

#include <cmath>

namespace {
Engine::TypeRegistration<GoalZone, Engine::Component> registration;
}

void GoalZone::Describe(Engine::TypeBuilder<GoalZone>& type) {
    type.Field("character", &GoalZone::character).Field("size", &GoalZone::size);
}

bool GoalZone::Contains(const Engine::Vector3& point) const {
    // size is the full extent and the border counts as inside: with size.x = 1 an offset of 0.5 is
    // in and 0.51 is out.
    const Engine::Vector3 offset = point - GetTransform().Position();
    return std::fabs(offset.x) <= size.x * 0.5f && std::fabs(offset.y) <= size.y * 0.5f &&
           std::fabs(offset.z) <= size.z * 0.5f;
}

void GoalZone::OnStart() {
    if (LevelManager* manager = LevelManager::Instance.Get()) {
        manager->OnLevelLost.Subscribe([this] { _over = true; }, this);
        manager->OnLevelWin.Subscribe([this] { _over = true; }, this);
    }
}

void GoalZone::OnPhysicsStep() {
    if (_over || !character) return;
    if (!Contains(character->GetTransform().Position())) return;
    LevelManager* manager = LevelManager::Instance.Get();
    if (!manager) {
        Engine::Log::Warning("GoalZone: There is no LevelManager in the scene; '" + Name() +
                             "' wins nothing.");
        _over = true;
        return;
    }
    _reached = true;
    // Once disabled, the character no longer runs Move, which would have cleared "IsRun", so the
    // next line clears it by hand.
    character->SetEnabled(false);
    if (auto* animator = character->GetComponent<Engine::Animator>()) animator->SetBool("IsRun", false);
    manager->LevelWin();
}
