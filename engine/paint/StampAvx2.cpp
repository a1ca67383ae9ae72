// The stamp kernel for x86 processors with AVX2: a block row in one vector of eight lanes, texels
// read and written with masked loads and stores, so that nothing but the painted texels is touched.
// Compiled with -mavx2 (see CMakeLists.txt) and run only where the processor has it.
#include "engine/paint/StampKernelBody.h"

#include <immintrin.h>

#include <array>

namespace Engine::Stamp {
namespace {

// For each 8-bit mask, the lanes whose bits are set, in order, a byte each: what packs a vector's
// chosen lanes to its front.
constexpr std::array<uint64_t, 256> PackedLanes = [] {
    std::array<uint64_t, 256> table{};
    for (uint32_t mask = 0; mask < 256; ++mask) {
        uint64_t lanes = 0;
        uint32_t at = 0;
        for (uint32_t lane = 0; lane < 8; ++lane)
            if (mask >> lane & 1u) lanes |= uint64_t{lane} << (8 * at++);
        table[mask] = lanes;
    }
    return table;
}();

struct Avx2Lanes {
    static constexpr uint32_t Width = 8;
    static constexpr bool DeferredSummary = false;
    using F = __m256;
    using I = __m256i;
    using U = I;
    using M = __m256i; // all ones or zero per lane

    STAMP_INLINE static F Set(float x) { return _mm256_set1_ps(x); }
    STAMP_INLINE static I SetI(int32_t x) { return _mm256_set1_epi32(x); }
    STAMP_INLINE static F Load(const float* p) { return _mm256_loadu_ps(p); }
    STAMP_INLINE static F LoadU16(const uint16_t* p) {
        return _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
    }
    STAMP_INLINE static I LoadU32(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    STAMP_INLINE static I Iota(uint32_t base) {
        return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(base)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    STAMP_INLINE static F Add(F a, F b) { return _mm256_add_ps(a, b); }
    STAMP_INLINE static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
    STAMP_INLINE static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
    STAMP_INLINE static F MulAdd(F a, F b, F c) { return _mm256_fmadd_ps(a, b, c); }
    STAMP_INLINE static F MulSub(F a, F b, F c) { return _mm256_fmsub_ps(a, b, c); }
    STAMP_INLINE static F NegMulAdd(F a, F b, F c) { return _mm256_fnmadd_ps(a, b, c); }
    STAMP_INLINE static F Max(F a, F b) { return _mm256_max_ps(a, b); }
    STAMP_INLINE static F Sqrt(F a) { return _mm256_sqrt_ps(a); }
    STAMP_INLINE static F Abs(F a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }
    STAMP_INLINE static F CopySign(F magnitude, F sign) {
        const F signBit = _mm256_set1_ps(-0.0f);
        return _mm256_or_ps(_mm256_andnot_ps(signBit, magnitude), _mm256_and_ps(signBit, sign));
    }
    STAMP_INLINE static F LowHalf(I a) { return _mm256_cvtepi32_ps(_mm256_and_si256(a, _mm256_set1_epi32(0xffff))); }
    STAMP_INLINE static F HighHalf(I a) { return _mm256_cvtepi32_ps(_mm256_srli_epi32(a, 16)); }
    STAMP_INLINE static I ToInt(F a) { return _mm256_cvttps_epi32(a); }
    STAMP_INLINE static I AddI(I a, I b) { return _mm256_add_epi32(a, b); }
    STAMP_INLINE static I SubI(I a, I b) { return _mm256_sub_epi32(a, b); }
    STAMP_INLINE static I MulI(I a, I b) { return _mm256_mullo_epi32(a, b); }
    STAMP_INLINE static I AndI(I a, I b) { return _mm256_and_si256(a, b); }
    STAMP_INLINE static I OrI(I a, I b) { return _mm256_or_si256(a, b); }
    template <int N>
    STAMP_INLINE static I ShiftRight(I a) {
        return _mm256_srli_epi32(a, N);
    }
    STAMP_INLINE static I SelectI(M m, I a, I b) { return _mm256_blendv_epi8(b, a, m); }
    STAMP_INLINE static F Select(M m, F a, F b) { return _mm256_blendv_ps(b, a, _mm256_castsi256_ps(m)); }
    STAMP_INLINE static M Le(F a, F b) { return _mm256_castps_si256(_mm256_cmp_ps(a, b, _CMP_LE_OQ)); }
    STAMP_INLINE static M Less(F a, F b) { return _mm256_castps_si256(_mm256_cmp_ps(a, b, _CMP_LT_OQ)); }
    STAMP_INLINE static M Greater(F a, F b) { return _mm256_castps_si256(_mm256_cmp_ps(a, b, _CMP_GT_OQ)); }
    STAMP_INLINE static M GreaterI(I a, I b) { return _mm256_cmpgt_epi32(a, b); }
    STAMP_INLINE static M And(M a, M b) { return _mm256_and_si256(a, b); }
    STAMP_INLINE static M FirstLanes(uint32_t n) {
        const uint32_t lanes = n < Width ? n : Width;
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int32_t>(lanes)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    // Row `vector`'s lanes test bits 8 * vector to 8 * vector + 7 of the word.
    STAMP_INLINE static M Covered(uint32_t word, uint32_t vector) {
        const I bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
        const I lanes = _mm256_set1_epi32(static_cast<int32_t>(word >> (8 * vector)));
        return _mm256_cmpeq_epi32(_mm256_and_si256(lanes, bits), bits);
    }
    STAMP_INLINE static uint32_t Bits(M m) {
        return static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(m)));
    }
    STAMP_INLINE static bool Any(M m) { return !_mm256_testz_si256(m, m); }
    // The chosen lanes packed to the front of a register by PackedLanes, then stored.
    STAMP_INLINE static size_t StorePacked(uint32_t* out, I entries, M m) {
        const uint32_t kept = Bits(m);
        const __m256i order = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(PackedLanes[kept])));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permutevar8x32_epi32(entries, order));
        return static_cast<size_t>(__builtin_popcount(kept));
    }
    STAMP_INLINE static I LoadTexels(const uint8_t* texels, size_t, M m) {
        return _mm256_maskload_epi32(reinterpret_cast<const int*>(texels), m);
    }
    STAMP_INLINE static void StoreTexels(uint8_t* texels, size_t, M m, I value) {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(texels), m, value);
    }
};

} // namespace

const Kernel Avx2 = Body<Avx2Lanes>::Make();

} // namespace Engine::Stamp
