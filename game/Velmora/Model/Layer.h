#pragma once

namespace Velmora::Model {

/// Engine layer numbers: a detail part is on Paintable while it can be painted.
enum class Layer { None = 0, Paintable = 6 };

} // namespace Velmora::Model
