#pragma once
// One room of the journey map: the level scene that plays there and the room's name.
#include <string>

namespace Engine {
template <class T>
class TypeBuilder;
}

namespace Velmora::Model {

struct JourneyStop {
    std::string scene;
    std::string room;

    static void Describe(Engine::TypeBuilder<JourneyStop>& type);
};

} // namespace Velmora::Model
