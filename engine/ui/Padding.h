#pragma once
// Room kept free inside a layout group's edges, in reference pixels.

namespace Engine {

template <class T>
class TypeBuilder;

struct Padding {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;

    /// Authored as {"left": 0, "right": 0, "top": 0, "bottom": 0}.
    static void Describe(TypeBuilder<Padding>& type);
    bool operator==(const Padding&) const = default;
};

} // namespace Engine
