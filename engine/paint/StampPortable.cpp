// The portable stamp kernel: eight lanes as plain arrays, in loops of eight the compiler turns into
// whatever vectors the build targets (SSE2 on x86, nothing wider on other processors). Compiled
// without trapping float operations, so that selects vectorise too.
#include "engine/paint/StampKernelBody.h"

namespace Engine::Stamp {
namespace {

struct PortableLanes {
    static constexpr uint32_t Width = 8;
    // Body is instantiated on the lane type, so both constants are known at compile time.
    static constexpr bool DeferredSummary = false;
    struct F {
        float v[Width];
    };
    struct I {
        int32_t v[Width];
    };
    using U = I;
    using M = I; // -1 or 0 per lane

// Declares the result, fills it lane by lane and returns it, so it has to be the whole rest of the
// function body. The expression may use the lane index i and the function's parameters.
#define LANES(type, expr)                                                                                  \
    type r;                                                                                                \
    for (uint32_t i = 0; i < Width; ++i)                                                                   \
        r.v[i] = (expr);                                                                                   \
    return r

    STAMP_INLINE static F Set(float x) { LANES(F, x); }
    STAMP_INLINE static I SetI(int32_t x) { LANES(I, x); }
    STAMP_INLINE static F Load(const float* p) { LANES(F, p[i]); }
    STAMP_INLINE static F LoadU16(const uint16_t* p) { LANES(F, static_cast<float>(p[i])); }
    STAMP_INLINE static I LoadU32(const uint32_t* p) { LANES(I, static_cast<int32_t>(p[i])); }
    // Added as unsigned, so a base near the top of the range wraps instead of overflowing a signed
    // int.
    STAMP_INLINE static I Iota(uint32_t base) { LANES(I, static_cast<int32_t>(base + i)); }
    STAMP_INLINE static F Add(F a, F b) { LANES(F, a.v[i] + b.v[i]); }
    STAMP_INLINE static F Sub(F a, F b) { LANES(F, a.v[i] - b.v[i]); }
    STAMP_INLINE static F Mul(F a, F b) { LANES(F, a.v[i] * b.v[i]); }
    STAMP_INLINE static F MulAdd(F a, F b, F c) { LANES(F, a.v[i] * b.v[i] + c.v[i]); }
    STAMP_INLINE static F MulSub(F a, F b, F c) { LANES(F, a.v[i] * b.v[i] - c.v[i]); }
    STAMP_INLINE static F NegMulAdd(F a, F b, F c) { LANES(F, c.v[i] - a.v[i] * b.v[i]); }
    // The order of the operands matters: if either one is NaN the comparison fails and b comes
    // back.
    STAMP_INLINE static F Max(F a, F b) { LANES(F, a.v[i] > b.v[i] ? a.v[i] : b.v[i]); }
    STAMP_INLINE static F Sqrt(F a) { LANES(F, __builtin_sqrtf(a.v[i])); }
    STAMP_INLINE static F Abs(F a) { LANES(F, __builtin_fabsf(a.v[i])); }
    STAMP_INLINE static F CopySign(F magnitude, F sign) { LANES(F, __builtin_copysignf(magnitude.v[i], sign.v[i])); }
    // The result lies between 0 and 65535, which a float holds exactly.
    STAMP_INLINE static F LowHalf(I a) { LANES(F, static_cast<float>(a.v[i] & 0xffff)); }
    STAMP_INLINE static F HighHalf(I a) {
        // Shifted as unsigned, so that a set top bit is not smeared down: 0xffff0001 gives 65535
        // and not -1. The cast back to signed only suits the conversion to float, as the value is
        // already small.
        LANES(F, static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(a.v[i]) >> 16)));
    }
    // Clamped first, so that the conversion is defined: only lanes beyond the sphere, whose weight is
    // not used, lie out of range.
    STAMP_INLINE static I ToInt(F a) {
        // The bounds are plus and minus 2^30. A NaN fails the first comparison and becomes 2^30.
        // Otherwise the cast cuts towards zero, so -2.7 gives -2.
        LANES(I, static_cast<int32_t>(a.v[i] < 1073741824.0f ? (a.v[i] > -1073741824.0f ? a.v[i] : -1073741824.0f)
                                                             : 1073741824.0f));
    }
    STAMP_INLINE static I AddI(I a, I b) {
        // Goes through unsigned, as the two below do, because signed overflow is undefined while
        // unsigned arithmetic wraps.
        LANES(I, static_cast<int32_t>(static_cast<uint32_t>(a.v[i]) + static_cast<uint32_t>(b.v[i])));
    }
    STAMP_INLINE static I SubI(I a, I b) {
        LANES(I, static_cast<int32_t>(static_cast<uint32_t>(a.v[i]) - static_cast<uint32_t>(b.v[i])));
    }
    STAMP_INLINE static I MulI(I a, I b) {
        LANES(I, static_cast<int32_t>(static_cast<uint32_t>(a.v[i]) * static_cast<uint32_t>(b.v[i])));
    }
    STAMP_INLINE static I AndI(I a, I b) { LANES(I, a.v[i] & b.v[i]); }
    STAMP_INLINE static I OrI(I a, I b) { LANES(I, a.v[i] | b.v[i]); }
    template <int N>
    STAMP_INLINE static I ShiftRight(I a) {
        // A logical shift: zeros come in from the top even for negative lanes. N has to stay below
        // 32.
        LANES(I, static_cast<int32_t>(static_cast<uint32_t>(a.v[i]) >> N));
    }
    // Here any nonzero lane counts as set, but Bits and StorePacked look at the lowest bit alone,
    // so masks have to stay -1 or 0.
    STAMP_INLINE static I SelectI(M m, I a, I b) { LANES(I, m.v[i] ? a.v[i] : b.v[i]); }
    STAMP_INLINE static F Select(M m, F a, F b) { LANES(F, m.v[i] ? a.v[i] : b.v[i]); }
    STAMP_INLINE static M Le(F a, F b) { LANES(M, a.v[i] <= b.v[i] ? -1 : 0); }
    STAMP_INLINE static M Less(F a, F b) { LANES(M, a.v[i] < b.v[i] ? -1 : 0); }
    STAMP_INLINE static M Greater(F a, F b) { LANES(M, a.v[i] > b.v[i] ? -1 : 0); }
    STAMP_INLINE static M GreaterI(I a, I b) { LANES(M, a.v[i] > b.v[i] ? -1 : 0); }
    STAMP_INLINE static M And(M a, M b) { LANES(M, a.v[i] & b.v[i]); }
    // With n = 3, lanes 0, 1 and 2 are set; any n of 8 or more sets them all.
    STAMP_INLINE static M FirstLanes(uint32_t n) { LANES(M, i < n ? -1 : 0); }
    STAMP_INLINE static M Covered(uint32_t word, uint32_t vector) {
        // Each vector takes its own eight bits of the word: for word 0x0500 and vector 1 the bits
        // from 8 up are read, which sets lanes 0 and 2. The vector has to be below 4, or the shift
        // leaves the word.
        LANES(M, -static_cast<int32_t>(word >> (vector * Width + i) & 1u));
    }
#undef LANES
    STAMP_INLINE static uint32_t Bits(M m) {
        uint32_t bits = 0;
        for (uint32_t i = 0; i < Width; ++i)
            bits |= static_cast<uint32_t>(m.v[i] & 1) << i;
        return bits;
    }
    STAMP_INLINE static bool Any(M m) { return Bits(m) != 0; }
    // Writes every lane but moves on only past the kept ones, which avoids a branch. With lanes 1
    // and 4 set, they end up in out[0] and out[1], and out[2] holds a leftover of lane 7. The
    // buffer therefore needs room beyond the returned count, eight entries at most.
    STAMP_INLINE static size_t StorePacked(uint32_t* out, I entries, M m) {
        size_t count = 0;
        for (uint32_t i = 0; i < Width; ++i) {
            out[count] = static_cast<uint32_t>(entries.v[i]);
            count += static_cast<size_t>(m.v[i] & 1);
        }
        return count;
    }
    // The texels from the first lane of the mask to its last: a row may end before the block does.
    STAMP_INLINE static I LoadTexels(const uint8_t* texels, size_t, M m) {
        I r = SetI(0);
        const uint32_t bits = Bits(m);
        // The bit scans below are undefined for zero, so an empty mask leaves here without
        // touching memory.
        if (!bits) return r;
        // Bits 2, 4 and 5 set give first = 2 and last = 5, so four texels are copied, lane 3 among
        // them although it is outside the mask.
        const uint32_t first = static_cast<uint32_t>(__builtin_ctz(bits)), last = 31u - static_cast<uint32_t>(__builtin_clz(bits));
        std::memcpy(r.v + first, texels + first * 4, (last - first + 1) * 4);
        return r;
    }
    // The same stretch written back, the lanes outside the mask as they were.
    STAMP_INLINE static void StoreTexels(uint8_t* texels, size_t, M m, I value) {
        const uint32_t bits = Bits(m);
        if (!bits) return;
        const uint32_t first = static_cast<uint32_t>(__builtin_ctz(bits)), last = 31u - static_cast<uint32_t>(__builtin_clz(bits));
        // Left unset outside first to last; those lanes are neither read nor written below.
        I was;
        std::memcpy(was.v + first, texels + first * 4, (last - first + 1) * 4);
        for (uint32_t i = first; i <= last; ++i)
            was.v[i] = m.v[i] ? value.v[i] : was.v[i];
        // Texels in the gaps of the mask are rewritten with the bytes just read, so nothing else
        // may change them in between.
        std::memcpy(texels + first * 4, was.v + first, (last - first + 1) * 4);
    }
};

} // namespace

// Since the lane type has internal linkage, so does this instance of Body, and the linker cannot
// merge its code with that of a kernel built with other flags.
const Kernel Portable = Body<PortableLanes>::Make();

} // namespace Engine::Stamp
