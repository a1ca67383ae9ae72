#pragma once
// A burst of confetti on a screen: small copies of a sample image fall from above the top edge,
// swaying, in real time (result panels stop game time), and are gone after their fall. Their
// colours and paths come from a fixed mix of their index, not from the shared random generator.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

#include <vector>

namespace Velmora::Component {

class Confetti : public Engine::Component {
public:
    /// Copied per piece, below the same parent; anchored at the bottom left of the screen.
    Engine::Ref<Engine::SceneObject> sample;
    int count = 70;
    float seconds = 2.6f;
    std::vector<Engine::Color> colors;

    static void Describe(Engine::TypeBuilder<Confetti>& type);

    void Burst();
    bool IsPlaying() const { return !_pieces.empty(); }

protected:
    void OnUpdate() override;
    void OnDestroy() override;

private:
    struct Piece {
        Engine::Ref<Engine::SceneObject> object;
        Engine::Vector2 start;
        float fall = 0.0f, sway = 0.0f, phase = 0.0f, delay = 0.0f;
    };
    std::vector<Piece> _pieces;
    float _clock = 0.0f;
};

} // namespace Velmora::Component
