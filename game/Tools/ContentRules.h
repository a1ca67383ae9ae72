#pragma once
// What the content validator checks beyond the file format, from the game's own rules: a paint
// swatch must differ from the colour the paint counter compares against by more than its
// tolerance (else spraying it never moves the progress bar), a level list may only name scenes
// of the scene catalogue (else loading that level fails), and a shop's tabs and lists make one
// list per tab with the groups of every chair (else a group cannot be bought, or the win counts
// other groups than the chair has). Added to the validator when the program starts.
#include "engine/data/ContentValidator.h"

#include <string>
#include <vector>

namespace Tools {

class ContentRules {
public:
    static void CheckSwatches(const Engine::ContentValidator::Context& context,
                              std::vector<std::string>& problems);
    static void CheckLevelLists(const Engine::ContentValidator::Context& context,
                                std::vector<std::string>& problems);
    static void CheckShopGroups(const Engine::ContentValidator::Context& context,
                                std::vector<std::string>& problems);
};

} // namespace Tools
