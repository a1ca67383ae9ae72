#pragma once
// A line or block of text on a canvas.
#include "engine/ui/Alignment.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace Engine {

class Text : public Graphic {
public:
    /// Authored: "text", "fontSize", "minFontSize", "alignment" (besides "color", "raycastTarget").
    static void Describe(TypeBuilder<Text>& type);

    std::string text;
    /// In reference pixels.
    int fontSize = 36;
    /// Above 0 and below fontSize: a text that would spill out of its box (after wrapping at its
    /// width) is drawn smaller, down to this size.
    int minFontSize = 0;
    Alignment alignment = Alignment::UpperLeft;
};

} // namespace Engine
