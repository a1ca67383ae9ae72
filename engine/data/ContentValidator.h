#pragma once
// Checks every file of the content folder: game.json, every scene (listed or not) and every
// template and asset. Returns one line per problem, naming the file, object and field.
#include <string>
#include <vector>

namespace Engine {

class ContentValidator {
public:
    static std::vector<std::string> ValidateAll();
};

} // namespace Engine
