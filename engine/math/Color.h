/*
 * Defines a small colour value whose constructors and named colours work at compile time; channels
 * are stored as given, without clamping.
 */
#pragma once
#include <cmath>
#include <string>

namespace Engine {

/// RGBA colour, four floats from 0 to 1.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    // Starts at 1, so Color() equals Black(), not Clear().
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }

    /// Component-wise linear blend, t clamped to [0, 1].
    static Color Lerp(const Color& from, const Color& to, float t);

    // Compares the floats exactly, so channels that differ only by rounding make two colours
    // unequal.
    bool operator==(const Color&) const = default;
    std::string ToString() const;
};

} // namespace Engine
