#pragma once
// Whether a text set in a box stays inside it, and the size a shrinking text takes: the largest
// from its font size down to its smallest at which every glyph lies in the box. Sizes and boxes
// are reference pixels, so the answer is the same on every screen.
#include "engine/math/Vector.h"
#include "engine/ui/Alignment.h"

#include <string_view>

namespace Engine {

class Font;
class Text;

class TextFit {
public:
    /// Glyphs may reach this share of the size past the box: the atlas pads every glyph.
    static constexpr float Slack = 0.06f;

    static bool Fits(Font& font, std::string_view text, float size, Vector2 box, Alignment alignment);
    /// The text's font size when it fits or does not shrink (minFontSize 0 or not below fontSize);
    /// else the largest size, in steps of 2 down to minFontSize, that fits, or minFontSize.
    static int Size(Font& font, const Text& text, Vector2 box);
};

} // namespace Engine
