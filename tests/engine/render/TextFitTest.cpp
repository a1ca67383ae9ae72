/*
 * Runs TextFit::Size over a table of texts and boxes and cross-checks the size it picks with
 * TextFit::Fits.
 */
#include "engine/render/Font.h"
#include "engine/render/TextFit.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

TEST(TextFit, AShrinkingTextTakesTheLargestSizeThatFitsAndNeverGoesBelowItsSmallest) {
    Font* font = Font::Default();
    if (!font) GTEST_SKIP() << "the default font is not installed";
    struct Case {
        const char* text;
        Vector2 box;
        int fontSize, minFontSize;
        int atMost, atLeast; // the size it takes lies in [atLeast, atMost]
        bool fits;
    };
    const Case cases[] = {
        {"Seat", {300, 100}, 36, 20, 36, 36, true},                   // fits: its own size
        {"Rockers Classic", {228, 80}, 48, 30, 46, 30, true},         // wraps onto two lines at a smaller size
        {"Level 12  -  Barber's shop", {600, 80}, 60, 36, 58, 36, true},
        {"Unbreakablewordthatneverfits", {100, 40}, 40, 30, 30, 30, false}, // its smallest, still too wide
        {"Rockers Classic", {228, 46}, 32, 0, 32, 32, false},         // no shrinking: spills as before
    };
    for (const Case& c : cases) {
        Text text;
        text.text = c.text;
        text.fontSize = c.fontSize;
        text.minFontSize = c.minFontSize;
        text.alignment = Alignment::MiddleCenter;
        // Bounds are used where the exact size depends on the font's metrics; where atMost equals
        // atLeast, the case pins one size.
        int size = TextFit::Size(*font, text, c.box);
        EXPECT_LE(size, c.atMost) << c.text;
        EXPECT_GE(size, c.atLeast) << c.text;
        EXPECT_EQ(TextFit::Fits(*font, c.text, static_cast<float>(size), c.box, text.alignment), c.fits) << c.text;
        // A shrunk text that fits must be close to the largest size that does: if 48 was asked for
        // and 40 came back, 42 must not fit. A result one below the best still passes. Texts that
        // do not fit at their smallest size are left out, as are those shrunk by less than 2.
        if (size < c.fontSize && size + 2 <= c.fontSize && c.fits) {
            EXPECT_FALSE(TextFit::Fits(*font, c.text, static_cast<float>(size + 2), c.box, text.alignment))
                << c.text << ": a larger size fits too";
        }
    }
}

} // namespace
