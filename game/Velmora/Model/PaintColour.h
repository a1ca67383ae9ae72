#pragma once
// One paint colour the reward loop knows by name: the level's own swatches (cost 0) and the ones
// coins unlock (cost above 0).
#include "engine/math/Color.h"

#include <string>

namespace Engine {
template <class T>
class TypeBuilder;
}

namespace Velmora::Model {

struct PaintColour {
    /// In words, as the customer says it ("blue").
    std::string name;
    Engine::Color color = Engine::Color::White();
    /// Coins to unlock it; 0 for a colour every level offers from the start.
    int cost = 0;

    static void Describe(Engine::TypeBuilder<PaintColour>& type);
};

} // namespace Velmora::Model
