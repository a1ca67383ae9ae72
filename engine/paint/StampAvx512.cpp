// The stamp kernel for x86 processors with AVX-512: two block rows in one vector of sixteen lanes,
// mask registers for what lanes keep, each row's texels read and written as eight, masked. The
// rectangle and tiles of what the blocks painted are taken after the blocks, sixteen at a time
// (Summarize): in the loop that bookkeeping cost a sixth of a stamp whose data is near. Compiled
// with -mavx512f and friends (see CMakeLists.txt) and run only where the processor has them.
#include "engine/paint/StampKernelBody.h"

#include <immintrin.h>

// The compiler's own headers for these instructions leave vectors undefined on purpose, which its
// flow analysis then reports.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

namespace Engine::Stamp {
namespace {

struct Avx512Lanes {
    static constexpr uint32_t Width = 16;
    static constexpr bool DeferredSummary = true;
    using F = __m512;
    using I = __m512i;
    using U = I;
    using M = __mmask16;

    STAMP_INLINE static F Set(float x) { return _mm512_set1_ps(x); }
    STAMP_INLINE static I SetI(int32_t x) { return _mm512_set1_epi32(x); }
    STAMP_INLINE static F Load(const float* p) { return _mm512_loadu_ps(p); }
    STAMP_INLINE static F LoadU16(const uint16_t* p) {
        return _mm512_cvtepi32_ps(_mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))));
    }
    STAMP_INLINE static I LoadU32(const uint32_t* p) { return _mm512_loadu_si512(p); }
    STAMP_INLINE static I Iota(uint32_t base) {
        return _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(base)),
                                _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    }
    STAMP_INLINE static F Add(F a, F b) { return _mm512_add_ps(a, b); }
    STAMP_INLINE static F Sub(F a, F b) { return _mm512_sub_ps(a, b); }
    STAMP_INLINE static F Mul(F a, F b) { return _mm512_mul_ps(a, b); }
    STAMP_INLINE static F MulAdd(F a, F b, F c) { return _mm512_fmadd_ps(a, b, c); }
    STAMP_INLINE static F MulSub(F a, F b, F c) { return _mm512_fmsub_ps(a, b, c); }
    STAMP_INLINE static F NegMulAdd(F a, F b, F c) { return _mm512_fnmadd_ps(a, b, c); }
    STAMP_INLINE static F Max(F a, F b) { return _mm512_max_ps(a, b); }
    STAMP_INLINE static F Sqrt(F a) { return _mm512_sqrt_ps(a); }
    STAMP_INLINE static F Abs(F a) { return _mm512_abs_ps(a); }
    STAMP_INLINE static F CopySign(F magnitude, F sign) {
        const I signBit = _mm512_set1_epi32(static_cast<int32_t>(0x80000000u));
        // Bit by bit: the sign bit's from sign, the others from magnitude.
        return _mm512_castsi512_ps(
            _mm512_ternarylogic_epi32(signBit, _mm512_castps_si512(sign), _mm512_castps_si512(magnitude), 0xca));
    }
    STAMP_INLINE static F LowHalf(I a) { return _mm512_cvtepi32_ps(_mm512_and_si512(a, _mm512_set1_epi32(0xffff))); }
    STAMP_INLINE static F HighHalf(I a) { return _mm512_cvtepi32_ps(_mm512_srli_epi32(a, 16)); }
    STAMP_INLINE static I ToInt(F a) { return _mm512_cvttps_epi32(a); }
    STAMP_INLINE static I AddI(I a, I b) { return _mm512_add_epi32(a, b); }
    STAMP_INLINE static I SubI(I a, I b) { return _mm512_sub_epi32(a, b); }
    STAMP_INLINE static I MulI(I a, I b) { return _mm512_mullo_epi32(a, b); }
    STAMP_INLINE static I AndI(I a, I b) { return _mm512_and_si512(a, b); }
    STAMP_INLINE static I OrI(I a, I b) { return _mm512_or_si512(a, b); }
    template <int N>
    STAMP_INLINE static I ShiftRight(I a) {
        return _mm512_srli_epi32(a, N);
    }
    STAMP_INLINE static I SelectI(M m, I a, I b) { return _mm512_mask_blend_epi32(m, b, a); }
    STAMP_INLINE static F Select(M m, F a, F b) { return _mm512_mask_blend_ps(m, b, a); }
    STAMP_INLINE static M Le(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_LE_OQ); }
    STAMP_INLINE static M Less(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ); }
    STAMP_INLINE static M Greater(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_GT_OQ); }
    STAMP_INLINE static M GreaterI(I a, I b) { return _mm512_cmpgt_epi32_mask(a, b); }
    STAMP_INLINE static M And(M a, M b) { return static_cast<M>(a & b); }
    STAMP_INLINE static M FirstLanes(uint32_t n) { return n >= Width ? M{0xffff} : static_cast<M>((1u << n) - 1u); }
    STAMP_INLINE static M Covered(uint32_t word, uint32_t vector) { return static_cast<M>(word >> (vector * Width)); }
    STAMP_INLINE static uint32_t Bits(M m) { return m; }
    STAMP_INLINE static bool Any(M m) { return m != 0; }
    // Packed in a register, then stored: a packing store is slow on some processors.
    STAMP_INLINE static size_t StorePacked(uint32_t* out, I entries, M m) {
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi32(m, entries));
        return static_cast<size_t>(__builtin_popcount(m));
    }
    STAMP_INLINE static I LoadTexels(const uint8_t* texels, size_t rowBytes, M m) {
        const int* row = reinterpret_cast<const int*>(texels);
        return _mm512_inserti64x4(
            _mm512_castsi256_si512(_mm256_maskz_loadu_epi32(static_cast<__mmask8>(m), row)),
            _mm256_maskz_loadu_epi32(static_cast<__mmask8>(m >> 8), row + rowBytes / 4), 1);
    }
    STAMP_INLINE static void StoreTexels(uint8_t* texels, size_t rowBytes, M m, I value) {
        int* row = reinterpret_cast<int*>(texels);
        _mm256_mask_storeu_epi32(row, static_cast<__mmask8>(m), _mm512_castsi512_si256(value));
        _mm256_mask_storeu_epi32(row + rowBytes / 4, static_cast<__mmask8>(m >> 8), _mm512_extracti64x4_epi64(value, 1));
    }

    // The index of each lane's lowest and highest set bit (a lane is never 0 where it is used).
    STAMP_INLINE static I LowestBit(I v) {
        return _mm512_sub_epi32(_mm512_set1_epi32(31),
                                _mm512_lzcnt_epi32(_mm512_and_si512(v, _mm512_sub_epi32(_mm512_setzero_si512(), v))));
    }
    STAMP_INLINE static I HighestBit(I v) { return _mm512_sub_epi32(_mm512_set1_epi32(31), _mm512_lzcnt_epi32(v)); }

    // The dirty rectangle and tiles of what the blocks painted, sixteen blocks at a time.
    static void Summarize(const uint32_t* paintedSlots, const uint32_t* corners, size_t count, uint8_t* tileMark,
                          size_t tilesWide, StampResult& result) {
        const I lowByte = _mm512_set1_epi32(0xff), low16 = _mm512_set1_epi32(0xffff);
        const I tilesAcross = _mm512_set1_epi32(static_cast<int>(tilesWide));
        I minX = _mm512_set1_epi32(INT_MAX), minY = minX, maxX = _mm512_set1_epi32(INT_MIN), maxY = maxX;
        for (size_t k = 0; k < count; k += 16) {
            const M inRange = count - k >= 16 ? M{0xffff} : static_cast<M>((1u << (count - k)) - 1);
            const I slots = _mm512_maskz_loadu_epi32(inRange, paintedSlots + k);
            const M live = _mm512_test_epi32_mask(slots, slots);
            if (!live) continue;
            const I corner = _mm512_maskz_loadu_epi32(inRange, corners + k);
            const I column = _mm512_and_si512(corner, low16), row = _mm512_srli_epi32(corner, 16);
            // The block's painted columns as eight bits, one per column.
            const I columns = _mm512_and_si512(
                _mm512_or_si512(_mm512_or_si512(slots, _mm512_srli_epi32(slots, 8)),
                                _mm512_or_si512(_mm512_srli_epi32(slots, 16), _mm512_srli_epi32(slots, 24))),
                lowByte);
            minX = _mm512_mask_min_epi32(minX, live, minX, _mm512_add_epi32(column, LowestBit(columns)));
            maxX = _mm512_mask_max_epi32(maxX, live, maxX, _mm512_add_epi32(column, HighestBit(columns)));
            minY = _mm512_mask_min_epi32(minY, live, minY, _mm512_add_epi32(row, _mm512_srli_epi32(LowestBit(slots), 3)));
            maxY = _mm512_mask_max_epi32(maxY, live, maxY, _mm512_add_epi32(row, _mm512_srli_epi32(HighestBit(slots), 3)));
            // Each tile once: blocks of a tile often come together. The marks take the tile from
            // the corner again, since reading the vector's lanes back waits for its store.
            const I tile = _mm512_add_epi32(_mm512_mullo_epi32(_mm512_srli_epi32(row, PaintTexture::TileShift), tilesAcross),
                                            _mm512_srli_epi32(column, PaintTexture::TileShift));
            const I earlier = _mm512_maskz_and_epi32(live, _mm512_conflict_epi32(tile), _mm512_set1_epi32(live));
            for (uint32_t lanes = _mm512_mask_testn_epi32_mask(live, earlier, earlier); lanes != 0; lanes &= lanes - 1) {
                const uint32_t at = corners[k + static_cast<size_t>(__builtin_ctz(lanes))];
                tileMark[(at >> (16 + PaintTexture::TileShift)) * tilesWide +
                         ((at & 0xffffu) >> PaintTexture::TileShift)] = 1;
            }
        }
        result.minX = _mm512_reduce_min_epi32(minX);
        result.maxX = _mm512_reduce_max_epi32(maxX);
        result.minY = _mm512_reduce_min_epi32(minY);
        result.maxY = _mm512_reduce_max_epi32(maxY);
    }
};

} // namespace

const Kernel Avx512 = Body<Avx512Lanes>::Make();

} // namespace Engine::Stamp
