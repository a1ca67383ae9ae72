// The stamp kernel for the browser build with WebAssembly SIMD (-msimd128, VELMORA_WASM_SIMD): a
// block row as two vectors of four lanes. WebAssembly has no masked loads and stores, so texels go
// as the portable kernel's do: the stretch from a row's first lane to its last.
#include "engine/paint/StampKernelBody.h"

#include <wasm_simd128.h>

namespace Engine::Stamp {
namespace {

struct Simd128Lanes {
    static constexpr uint32_t Width = 8;
    static constexpr bool DeferredSummary = false;
    struct F {
        v128_t lo, hi;
    };
    using I = F;
    using U = F;
    using M = F; // all ones or zero per lane

#define PAIR(expr_lo, expr_hi) return F{expr_lo, expr_hi}
#define EACH(op, a, b) PAIR(op(a.lo, b.lo), op(a.hi, b.hi))

    STAMP_INLINE static F Set(float x) { PAIR(wasm_f32x4_splat(x), wasm_f32x4_splat(x)); }
    STAMP_INLINE static I SetI(int32_t x) { PAIR(wasm_i32x4_splat(x), wasm_i32x4_splat(x)); }
    STAMP_INLINE static F Load(const float* p) { PAIR(wasm_v128_load(p), wasm_v128_load(p + 4)); }
    STAMP_INLINE static F LoadU16(const uint16_t* p) {
        const v128_t both = wasm_v128_load(p);
        PAIR(wasm_f32x4_convert_i32x4(wasm_u32x4_extend_low_u16x8(both)),
             wasm_f32x4_convert_i32x4(wasm_u32x4_extend_high_u16x8(both)));
    }
    STAMP_INLINE static I LoadU32(const uint32_t* p) { PAIR(wasm_v128_load(p), wasm_v128_load(p + 4)); }
    STAMP_INLINE static I Iota(uint32_t base) {
        const int32_t b = static_cast<int32_t>(base);
        PAIR(wasm_i32x4_make(b, b + 1, b + 2, b + 3), wasm_i32x4_make(b + 4, b + 5, b + 6, b + 7));
    }
    STAMP_INLINE static F Add(F a, F b) { EACH(wasm_f32x4_add, a, b); }
    STAMP_INLINE static F Sub(F a, F b) { EACH(wasm_f32x4_sub, a, b); }
    STAMP_INLINE static F Mul(F a, F b) { EACH(wasm_f32x4_mul, a, b); }
    // a > b ? a : b, as the other kernels take it.
    // Rounded twice: WebAssembly SIMD has no fused multiply-add.
    STAMP_INLINE static F MulAdd(F a, F b, F c) { return Add(Mul(a, b), c); }
    STAMP_INLINE static F MulSub(F a, F b, F c) { return Sub(Mul(a, b), c); }
    STAMP_INLINE static F NegMulAdd(F a, F b, F c) { return Sub(c, Mul(a, b)); }
    STAMP_INLINE static F Max(F a, F b) { EACH(wasm_f32x4_pmax, b, a); }
    STAMP_INLINE static F Sqrt(F a) { PAIR(wasm_f32x4_sqrt(a.lo), wasm_f32x4_sqrt(a.hi)); }
    STAMP_INLINE static F Abs(F a) { PAIR(wasm_f32x4_abs(a.lo), wasm_f32x4_abs(a.hi)); }
    STAMP_INLINE static F CopySign(F magnitude, F sign) {
        const v128_t signBit = wasm_i32x4_splat(static_cast<int32_t>(0x80000000u));
        PAIR(wasm_v128_bitselect(sign.lo, magnitude.lo, signBit), wasm_v128_bitselect(sign.hi, magnitude.hi, signBit));
    }
    STAMP_INLINE static F LowHalf(I a) {
        const v128_t low16 = wasm_i32x4_splat(0xffff);
        PAIR(wasm_f32x4_convert_i32x4(wasm_v128_and(a.lo, low16)), wasm_f32x4_convert_i32x4(wasm_v128_and(a.hi, low16)));
    }
    STAMP_INLINE static F HighHalf(I a) {
        PAIR(wasm_f32x4_convert_i32x4(wasm_u32x4_shr(a.lo, 16)), wasm_f32x4_convert_i32x4(wasm_u32x4_shr(a.hi, 16)));
    }
    // Saturating where x86's conversion gives INT_MIN: only lanes beyond the sphere, whose weight is
    // not used, lie out of range.
    STAMP_INLINE static I ToInt(F a) { PAIR(wasm_i32x4_trunc_sat_f32x4(a.lo), wasm_i32x4_trunc_sat_f32x4(a.hi)); }
    STAMP_INLINE static I AddI(I a, I b) { EACH(wasm_i32x4_add, a, b); }
    STAMP_INLINE static I SubI(I a, I b) { EACH(wasm_i32x4_sub, a, b); }
    STAMP_INLINE static I MulI(I a, I b) { EACH(wasm_i32x4_mul, a, b); }
    STAMP_INLINE static I AndI(I a, I b) { EACH(wasm_v128_and, a, b); }
    STAMP_INLINE static I OrI(I a, I b) { EACH(wasm_v128_or, a, b); }
    template <int N>
    STAMP_INLINE static I ShiftRight(I a) {
        PAIR(wasm_u32x4_shr(a.lo, N), wasm_u32x4_shr(a.hi, N));
    }
    STAMP_INLINE static I SelectI(M m, I a, I b) {
        PAIR(wasm_v128_bitselect(a.lo, b.lo, m.lo), wasm_v128_bitselect(a.hi, b.hi, m.hi));
    }
    STAMP_INLINE static F Select(M m, F a, F b) { return SelectI(m, a, b); }
    STAMP_INLINE static M Le(F a, F b) { EACH(wasm_f32x4_le, a, b); }
    STAMP_INLINE static M Less(F a, F b) { EACH(wasm_f32x4_lt, a, b); }
    STAMP_INLINE static M Greater(F a, F b) { EACH(wasm_f32x4_gt, a, b); }
    STAMP_INLINE static M GreaterI(I a, I b) { EACH(wasm_i32x4_gt, a, b); }
    STAMP_INLINE static M And(M a, M b) { EACH(wasm_v128_and, a, b); }
    STAMP_INLINE static M FirstLanes(uint32_t n) {
        const int32_t lanes = static_cast<int32_t>(n < Width ? n : Width);
        const v128_t count = wasm_i32x4_splat(lanes);
        PAIR(wasm_i32x4_gt(count, wasm_i32x4_make(0, 1, 2, 3)), wasm_i32x4_gt(count, wasm_i32x4_make(4, 5, 6, 7)));
    }
    STAMP_INLINE static M Covered(uint32_t word, uint32_t vector) {
        const v128_t row = wasm_i32x4_splat(static_cast<int32_t>(word >> (vector * Width)));
        const v128_t low = wasm_i32x4_make(1, 2, 4, 8), high = wasm_i32x4_make(16, 32, 64, 128);
        PAIR(wasm_i32x4_eq(wasm_v128_and(row, low), low), wasm_i32x4_eq(wasm_v128_and(row, high), high));
    }
#undef EACH
#undef PAIR
    STAMP_INLINE static uint32_t Bits(M m) {
        return static_cast<uint32_t>(wasm_i32x4_bitmask(m.lo)) | static_cast<uint32_t>(wasm_i32x4_bitmask(m.hi)) << 4;
    }
    STAMP_INLINE static bool Any(M m) { return wasm_v128_any_true(wasm_v128_or(m.lo, m.hi)); }
    STAMP_INLINE static size_t StorePacked(uint32_t* out, I entries, M m) {
        alignas(16) uint32_t lanes[Width];
        wasm_v128_store(lanes, entries.lo);
        wasm_v128_store(lanes + 4, entries.hi);
        const uint32_t bits = Bits(m);
        size_t count = 0;
        for (uint32_t i = 0; i < Width; ++i) {
            out[count] = lanes[i];
            count += bits >> i & 1u;
        }
        return count;
    }
    // The texels from the first lane of the mask to its last: a row may end before the block does.
    STAMP_INLINE static I LoadTexels(const uint8_t* texels, size_t, M m) {
        alignas(16) uint32_t lanes[Width] = {};
        const uint32_t bits = Bits(m);
        if (bits) {
            const uint32_t first = static_cast<uint32_t>(__builtin_ctz(bits)), last = 31u - static_cast<uint32_t>(__builtin_clz(bits));
            std::memcpy(lanes + first, texels + first * 4, (last - first + 1) * 4);
        }
        return I{wasm_v128_load(lanes), wasm_v128_load(lanes + 4)};
    }
    // The same stretch written back, the lanes outside the mask as they were.
    STAMP_INLINE static void StoreTexels(uint8_t* texels, size_t rowBytes, M m, I value) {
        const uint32_t bits = Bits(m);
        if (!bits) return;
        const uint32_t first = static_cast<uint32_t>(__builtin_ctz(bits)), last = 31u - static_cast<uint32_t>(__builtin_clz(bits));
        const I merged = SelectI(m, value, LoadTexels(texels, rowBytes, m));
        alignas(16) uint32_t lanes[Width];
        wasm_v128_store(lanes, merged.lo);
        wasm_v128_store(lanes + 4, merged.hi);
        std::memcpy(texels + first * 4, lanes + first, (last - first + 1) * 4);
    }
};

} // namespace

const Kernel Simd128 = Body<Simd128Lanes>::Make();

} // namespace Engine::Stamp
