#pragma once
// A line or block of text on a canvas.
#include "engine/ui/Alignment.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace Engine {

class Text : public Graphic {
public:
    /// Authored: "text", "fontSize", "alignment" (besides "color", "raycastTarget").
    static void Describe(TypeBuilder<Text>& type);

    std::string text;
    /// In reference pixels.
    int fontSize = 36;
    Alignment alignment = Alignment::UpperLeft;
};

} // namespace Engine
