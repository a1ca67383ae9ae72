#pragma once
// One stage of a level: order receiving, shopping, painting or final.
namespace Velmora::Systems {

class GameStagesSystem;

class GameStage {
public:
    explicit GameStage(GameStagesSystem& system) : _system(&system) {}
    virtual ~GameStage() = default;
    GameStage(const GameStage&) = delete;
    GameStage& operator=(const GameStage&) = delete;

    /// Enters the stage: screen, camera, and where the chair and the customer stand.
    virtual void Begin() = 0;

protected:
    virtual void OnFinished() = 0;
    /// Sets the successor stage on the same system.
    virtual void StartNextStage() = 0;

    GameStagesSystem* _system;
};

} // namespace Velmora::Systems
