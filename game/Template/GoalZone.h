#pragma once
// The finish of a walking level: a box around the zone's own position (size in world units). The
// first physics step in which the character stands inside it wins the level through the level
// manager and stops the character, so it cannot walk on off the edge while the win panel waits.
// Once the level is lost, or won, the zone does nothing more.
#include "Template/CharacterControl.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"

class GoalZone : public Engine::Component {
public:
    Engine::Ref<CharacterControl> character;
    Engine::Vector3 size{1.0f, 2.0f, 1.0f};

    static void Describe(Engine::TypeBuilder<GoalZone>& type);

    bool Contains(const Engine::Vector3& point) const;
    bool Reached() const { return _reached; }

protected:
    void OnStart() override;
    void OnPhysicsStep() override;

private:
    bool _reached = false;
    bool _over = false;
};
