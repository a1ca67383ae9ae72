#pragma once
// What --validate-content checks of the reward loop's content: its configuration (thresholds in
// range, a tip for every star count, named colours that the paint counter can tell from white,
// every swatch of the levels among them, journey rooms that name real scenes) and the chairs'
// paint masks (see PaintMaskBaker). Added to the validator when the program starts.
#include "engine/data/ContentValidator.h"

#include <string>
#include <vector>

namespace Tools {

class RewardContentRules {
public:
    static void CheckConfig(const Engine::ContentValidator::Context& context, std::vector<std::string>& problems);
    static void CheckPaintMasks(const Engine::ContentValidator::Context& context,
                                std::vector<std::string>& problems);
};

} // namespace Tools
