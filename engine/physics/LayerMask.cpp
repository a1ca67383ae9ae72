/*
 * Builds layer masks from lists of layer numbers in code and reads them from JSON content. Both
 * paths add layers one at a time through With, but they treat a bad layer differently: FromLayers
 * warns and keeps the rest, while Read reports an error and leaves its output unchanged.
 */
#include "engine/physics/LayerMask.h"

#include "engine/services/Log.h"

namespace Engine {

LayerMask LayerMask::FromLayers(std::initializer_list<int> layers) {
    LayerMask mask;
    for (int layer : layers) {
        if (layer < 0 || layer > 31) {
            Log::Warning("LayerMask: layer " + std::to_string(layer) +
                         " is outside 0 to 31; it is left out.");
            continue;
        }
        mask = mask.With(layer);
    }
    return mask;
}

void FieldCodec<LayerMask>::Read(LayerMask& out, const Json& value, ReadContext& context) {
    // Checked before the signed read below, where 18446744073709551615 would wrap to -1 and pass
    // as every layer.
    if (value.is_number_unsigned() && value.get<uint64_t>() > UINT32_MAX)
        return context.Error("layer mask " + value.dump() + " does not fit in 32 bits");
    if (value.is_number_integer()) {
        long long bits = value.get<long long>();
        if (bits < INT32_MIN || bits > UINT32_MAX)
            return context.Error("layer mask " + std::to_string(bits) + " does not fit in 32 bits");
        // Negative values are the signed view of the same 32 bits.
        out = LayerMask(static_cast<uint32_t>(bits));
        return;
    }
    if (value.is_array()) {
        // Filled apart from the output, so a bad item cannot leave a half-read mask behind.
        LayerMask mask;
        for (const Json& item : value) {
            if (!item.is_number_integer() || item.get<long long>() < 0 || item.get<long long>() > 31)
                return context.Error("expected layer numbers from 0 to 31, found " + item.dump());
            mask = mask.With(item.get<int>());
        }
        out = mask;
        return;
    }
    context.Error("expected a layer mask (bits or a list of layers), found " + JsonKindName(value));
}

} // namespace Engine
