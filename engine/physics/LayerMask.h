#pragma once
// A set of scene object layers (0 to 31), one bit per layer, for filtering physics queries.
#include "engine/data/FieldCodec.h"

#include <cstdint>
#include <initializer_list>

namespace Engine {

class LayerMask {
public:
    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t bits) : _bits(bits) {}

    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Nothing() { return LayerMask(0u); }
    /// The mask of these layers; a layer outside 0 to 31 is left out with a warning.
    static LayerMask FromLayers(std::initializer_list<int> layers);

    constexpr uint32_t Bits() const { return _bits; }
    /// False for layers outside 0 to 31.
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (_bits >> layer) & 1u; }
    /// This mask with the layer added (out-of-range layers are ignored).
    constexpr LayerMask With(int layer) const {
        return layer >= 0 && layer < 32 ? LayerMask(_bits | (1u << layer)) : *this;
    }
    constexpr LayerMask Without(int layer) const {
        return layer >= 0 && layer < 32 ? LayerMask(_bits & ~(1u << layer)) : *this;
    }

    constexpr bool operator==(const LayerMask&) const = default;

private:
    uint32_t _bits = 0;
};

/// Content writes a mask as its bits (-1 is every layer, as other tools export it) or as a list of
/// layer numbers: 64 and [6] are the same mask. It is written back as its bits.
template <>
struct FieldCodec<LayerMask> {
    static std::string TypeName() { return "layer mask"; }
    static void Read(LayerMask& out, const Json& value, ReadContext& context);
    static Json Write(const LayerMask& value, WriteContext&) { return value.Bits(); }
    static void Copy(const LayerMask& from, LayerMask& to, CopyContext&) { to = from; }
};

} // namespace Engine
