#pragma once
// Test scene helper (scenes/PaintingTest.json): stands in for the level's composition root so the
// painting can be tried and scripted alone. Before its first frame it stands the chair at the
// working point without the details it is told to hide, prepares painting pass 0, points the
// spray can at the chair with the authored colour and lets a can held on a side limit turn its rig
// about the chair. Each pass ratio the chair reports is logged as "PaintingTestSetup: ratio R".
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"

#include <string>
#include <vector>

namespace Velmora::Presenter {

class BuildingUnit;
class Spraycan;

class PaintingTestSetup : public Engine::Component {
public:
    // Authored.
    Engine::Ref<BuildingUnit> unit;
    Engine::Ref<Spraycan> spraycan;
    /// Optional: where the chair stands.
    Engine::Ref<Engine::Transform> workingPoint;
    Engine::Color sprayColor{0.9f, 0.15f, 0.1f, 1.0f};
    /// Optional: details (by name) taken off the chair before painting.
    std::vector<std::string> hideDetails;

    static void Describe(Engine::TypeBuilder<PaintingTestSetup>& type);

    /// The latest pass ratio the chair reported (0 before any report).
    float LastRatio() const { return _lastRatio; }
    /// Prepares the next painting pass.
    void NextPass();

protected:
    void OnStart() override;

private:
    void OnRatio(float ratio);
    float _lastRatio = 0.0f;
};

} // namespace Velmora::Presenter
