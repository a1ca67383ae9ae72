#pragma once
// The stamp kernel, written once over a set of vector primitives S, and compiled per instruction set
// by the file that defines S (StampPortable.cpp, StampAvx2.cpp, StampAvx512.cpp, StampSimd128.cpp).
// Every kernel runs the same float operations in the same order, and the files are compiled without
// contraction, so that a product is fused with a sum only where the body says so (MulAdd, MulSub,
// NegMulAdd): kernels whose vectors fuse them (AVX2, AVX-512) paint the same bytes as each other,
// and so do those that round the product first (portable, SIMD128); between the two a weight
// within rounding of a 1/256 step may round either way (about one texel in a thousand).
//
// S has S::Width lanes (8: a block row per vector, or 16: two rows), float vectors S::F, 32-bit
// integer vectors S::I (also S::U, for UnpackNormal), lane masks S::M and:
//   Set, SetI, Load (floats), LoadU16 (to floats), LoadU32, Iota (base + lane)
//   Add, Sub, Mul, MulAdd (a b + c), MulSub (a b - c), NegMulAdd (c - a b), Max, Sqrt, Abs, CopySign, LowHalf, HighHalf, ToInt (truncating; out of range gives INT_MIN)
//   AddI, SubI, MulI (low 32 bits), AndI, OrI, ShiftRight<n>, SelectI, Select
//   Le, Less, Greater (floats), GreaterI, And (masks), Any, Bits (lane i to bit i)
//   FirstLanes(n), Covered(word, v): the lanes of vector v of a block whose bits are set in word
//   StorePacked(out, entries, mask): the chosen lanes to out's front, returns how many
//   LoadTexels(texels, rowBytes, mask), StoreTexels(texels, rowBytes, mask, value): a vector's
//     rows of eight texels, touching nothing but the lanes of the mask
//   DeferredSummary, and with it Summarize (the rectangle and tiles after the blocks)
// Nothing here calls a function outside the template, so that no inline function compiled for one
// instruction set is linked into another's caller.
#include "engine/paint/PackedNormal.h"
#include "engine/paint/PaintTexture.h"
#include "engine/paint/StampKernel.h"
#include "engine/paint/SurfacePointGrid.h"

#include <cstring>

#define STAMP_INLINE inline __attribute__((always_inline))

namespace Engine::Stamp {

using Grid = SurfacePointGrid;
static_assert(Grid::BlockColumns == 8 && Grid::BlockRows == 4, "a block's row is eight 32-bit lanes");
static_assert(PaintTexture::TileSize % Grid::BlockColumns == 0 &&
                  PaintTexture::TileSize % Grid::BlockRows == 0,
              "a block lies within one texture tile");

/// How many blocks ahead a stamp asks for a block's header, points and normals.
constexpr size_t FetchAhead = 4;

template <class S>
struct Body {
    using F = typename S::F;
    using I = typename S::I;
    using M = typename S::M;
    static constexpr uint32_t Width = S::Width;
    static constexpr uint32_t RowsPerVector = Width / Grid::BlockColumns;
    static constexpr uint32_t Vectors = Grid::BlockRows / RowsPerVector;
    static_assert(Width == 8 || Width == 16, "a vector holds one or two block rows");

    // Whether balls round blocks reach into the world sphere, and whether they lie wholly within
    // its hard core (the slack covers rounding). Every ball is written out and kept by counting it
    // only if in reach: whether it is would mispredict often.
    static size_t TestBalls(const BallTest& test, const BlockRange* ranges, size_t rangeCount, uint32_t* out) {
        F l[9];
        for (int i = 0; i < 9; ++i)
            l[i] = S::Set(test.linear[i]);
        const F f0 = S::Set(test.fromCentre[0]), f1 = S::Set(test.fromCentre[1]), f2 = S::Set(test.fromCentre[2]);
        const F stretch = S::Set(test.stretch), radius = S::Set(test.sphereRadius), inner = S::Set(test.inner);
        const F wider = S::Set(1.0f + 1e-4f), narrower = S::Set(1.0f - 1e-4f), zero = S::Set(0.0f);
        const I coreMark = S::SetI(static_cast<int32_t>(WhollyInCore));
        size_t count = 0;
        for (size_t range = 0; range < rangeCount; ++range) {
            const uint32_t first = ranges[range].first, end = ranges[range].end;
            for (uint32_t b = first; b < end; b += Width) {
                const F cx = S::Load(test.x + b), cy = S::Load(test.y + b), cz = S::Load(test.z + b);
                const F ox = S::MulAdd(l[6], cz, S::MulAdd(l[3], cy, S::MulAdd(l[0], cx, f0)));
                const F oy = S::MulAdd(l[7], cz, S::MulAdd(l[4], cy, S::MulAdd(l[1], cx, f1)));
                const F oz = S::MulAdd(l[8], cz, S::MulAdd(l[5], cy, S::MulAdd(l[2], cx, f2)));
                const F d2 = S::MulAdd(oz, oz, S::MulAdd(oy, oy, S::Mul(ox, ox)));
                const F spread = S::Mul(stretch, S::Load(test.radius + b));
                const F beyond = S::Mul(S::Add(radius, spread), wider);
                const F core = S::Mul(S::Sub(inner, spread), narrower);
                const M kept = S::And(S::Le(d2, S::Mul(beyond, beyond)), S::FirstLanes(end - b));
                const M inCore = S::And(S::Greater(core, zero), S::Le(d2, S::Mul(core, core)));
                const I indices = S::Iota(b);
                count += S::StorePacked(out + count, S::SelectI(inCore, S::OrI(indices, coreMark), indices), kept);
            }
        }
        return count;
    }

    STAMP_INLINE static void FetchBlock(const Grid::Block* headers, const uint16_t* offsets,
                                        const uint32_t* normals, uint32_t entry, bool facingTest) {
        const uint32_t block = entry & ~WhollyInCore;
        __builtin_prefetch(headers + block);
        if (!(entry & WhollyInCore)) {
            const char* points = reinterpret_cast<const char*>(offsets + size_t{block} * 3 * Grid::BlockSlots);
            for (size_t at = 0; at < Grid::BytesPerBlockPoints; at += 64)
                __builtin_prefetch(points + at);
        }
        if (facingTest) {
            const char* packed = reinterpret_cast<const char*>(normals + size_t{block} * Grid::BlockSlots);
            for (size_t at = 0; at < Grid::BytesPerBlockNormals; at += 64)
                __builtin_prefetch(packed + at);
        }
    }

    // A block painted the slots whose bits are set in `slots` (not none): they are counted, the
    // dirty rectangle grows round them and the block's tile is marked.
    STAMP_INLINE static void AddBlock(StampResult& result, const Grid::Block& block, uint32_t slots,
                                      uint8_t* tileMark, size_t tilesWide) {
        result.painted += static_cast<size_t>(__builtin_popcount(slots));
        const uint32_t columns = (slots | slots >> 8 | slots >> 16 | slots >> 24) & 0xffu;
        const int minX = block.column + __builtin_ctz(columns), maxX = block.column + 31 - __builtin_clz(columns);
        const int minY = block.row + __builtin_ctz(slots) / 8, maxY = block.row + (31 - __builtin_clz(slots)) / 8;
        result.minX = minX < result.minX ? minX : result.minX;
        result.maxX = maxX > result.maxX ? maxX : result.maxX;
        result.minY = minY < result.minY ? minY : result.minY;
        result.maxY = maxY > result.maxY ? maxY : result.maxY;
        tileMark[(block.row >> PaintTexture::TileShift) * tilesWide + (block.column >> PaintTexture::TileShift)] = 1;
    }

    // Moves texels towards the target by weight/256: two channels per 32-bit lane pair, which no
    // lane overflows, since 255 * 256 + 128 < 65536; a full weight gives the colour exactly, none
    // leaves the texel as it is.
    STAMP_INLINE static I Blend(I dst, I weight, I targetRb, I targetGa) {
        const I evenBytes = S::SetI(0x00ff00ff), oddBytes = S::SetI(static_cast<int32_t>(0xff00ff00u));
        const I rounding = S::SetI(0x00800080), kept = S::SubI(S::SetI(256), weight);
        const I rb = S::AndI(S::template ShiftRight<8>(S::AddI(
                                 S::AddI(S::MulI(targetRb, weight), S::MulI(S::AndI(dst, evenBytes), kept)), rounding)),
                             evenBytes);
        const I ga = S::AndI(
            S::AddI(S::AddI(S::MulI(targetGa, weight),
                            S::MulI(S::AndI(S::template ShiftRight<8>(dst), evenBytes), kept)),
                    rounding),
            oddBytes);
        return S::OrI(rb, ga);
    }

    // Each block: its covered lanes, those facing the spray, those within the sphere (the cheap
    // tests first, and a block none of whose lanes pass is left there), then the texels read
    // before their weights are known, so that the read does not wait on them, weighed and blended.
    // What the loop needs is copied out of the pass first: texel stores may alias it, and the
    // compiler would read it again after each.
    template <bool RightAngles>
    static void Run(StampPass& pass) {
        const Grid::Block* const headers = static_cast<const Grid::Block*>(pass.headers);
        const uint16_t* const allOffsets = pass.offsets;
        const uint32_t* const allNormals = pass.normals;
        const uint32_t* const blocks = pass.blocks;
        const size_t blockCount = pass.blockCount, width = pass.width, rowBytes = width * 4,
                     tilesWide = pass.tilesWide;
        uint8_t* const pixels = pass.pixels;
        uint8_t* const tileMark = pass.tileMark;
        uint32_t* const paintedSlots = pass.paintedSlots;
        uint32_t* const corners = pass.corners;
        float bto[9], oo[3];
        std::memcpy(bto, pass.baseToOffset, sizeof bto);
        std::memcpy(oo, pass.originOffset, sizeof oo);
        F m[9];
        for (int i = 0; i < 9; ++i)
            m[i] = S::Set(pass.perStep[i]);
        const F radius2 = S::Set(pass.radius2), toUnit = S::Set(pass.toUnit), innerToUnit = S::Set(pass.innerToUnit);
        // weightScale * (1 - t^2 (3 - 2t)) + 0.5 as (scale + 0.5) - t^2 (3 scale - 2 scale t).
        const F roundedScale = S::Set(pass.weightScale + 0.5f), threeScale = S::Set(3.0f * pass.weightScale),
                twoScale = S::Set(2.0f * pass.weightScale);
        const I fullWeight = S::SetI(static_cast<int32_t>(pass.weightScale + 0.5f));
        const F zero = S::Set(0.0f);
        const I zeroI = S::SetI(0);
        const bool facingTest = pass.facingTest;
        const F s0 = S::Set(pass.localSpray[0]), s1 = S::Set(pass.localSpray[1]), s2 = S::Set(pass.localSpray[2]);
        const I targetRb = S::SetI(static_cast<int32_t>(pass.targetRb));
        const I targetGa = S::SetI(static_cast<int32_t>(pass.targetGa));
        StampResult result;

        // Rows a multiple of 4 KB apart put all the rows of a column of blocks at addresses with
        // the same low twelve bits, and a read waits for an earlier write to such an address. A
        // cell's blocks come row after row, so a block is often read while the one above it is
        // still being written; taking the two halves of the list in turn keeps them apart. (On
        // textures 256 and 512 wide, where a block aliases the block below it too, the same order
        // measured no gain: their stamps' data stays near.)
        const bool alternate = rowBytes % 4096 == 0;
        const size_t half = (blockCount + 1) / 2;
        auto order = [&](size_t j) { return !alternate ? j : (j & 1) ? half + j / 2 : j / 2; };
        for (size_t j = 0; j < FetchAhead && j < blockCount; ++j)
            FetchBlock(headers, allOffsets, allNormals, blocks[order(j)], facingTest);
        for (size_t j = 0; j < blockCount; ++j) {
            if (j + FetchAhead < blockCount) FetchBlock(headers, allOffsets, allNormals, blocks[order(j + FetchAhead)], facingTest);
            const size_t k = order(j);
            const uint32_t entry = blocks[k], b = entry & ~WhollyInCore;
            const Grid::Block& block = headers[b];
            const uint16_t* offsets = allOffsets + size_t{b} * 3 * Grid::BlockSlots;
            const uint32_t* normals = allNormals + size_t{b} * Grid::BlockSlots;
            uint8_t* texels = pixels + (size_t{block.row} * width + block.column) * 4;
            uint32_t coveredWord;
            std::memcpy(&coveredWord, block.covered, sizeof coveredWord);
            const bool wholeCore = (entry & WhollyInCore) != 0;
            if constexpr (S::DeferredSummary) {
                paintedSlots[k] = 0; // for a block left early
                corners[k] = uint32_t{block.column} | uint32_t{block.row} << 16;
            }
            M keep[Vectors];
            for (uint32_t v = 0; v < Vectors; ++v)
                keep[v] = S::Covered(coveredWord, v);
            if (facingTest) {
                bool any = false;
                for (uint32_t v = 0; v < Vectors; ++v) {
                    F nx, ny, nz;
                    UnpackNormal<S>(S::LoadU32(normals + v * Width), nx, ny, nz);
                    const F facing = S::MulAdd(nz, s2, S::MulAdd(ny, s1, S::Mul(nx, s0)));
                    keep[v] = S::And(keep[v], S::Less(facing, zero));
                    any = any || S::Any(keep[v]);
                }
                if (!any) continue;
            }
            F d2[Vectors];
            for (uint32_t v = 0; v < Vectors; ++v)
                d2[v] = zero;
            if (!wholeCore) {
                float ox, oy, oz; // where the block's corner lies
                if constexpr (RightAngles) {
                    ox = bto[0] * block.base.x + oo[0];
                    oy = bto[4] * block.base.y + oo[1];
                    oz = bto[8] * block.base.z + oo[2];
                } else {
                    ox = bto[0] * block.base.x + bto[3] * block.base.y + bto[6] * block.base.z + oo[0];
                    oy = bto[1] * block.base.x + bto[4] * block.base.y + bto[7] * block.base.z + oo[1];
                    oz = bto[2] * block.base.x + bto[5] * block.base.y + bto[8] * block.base.z + oo[2];
                }
                const F o0 = S::Set(ox), o1 = S::Set(oy), o2 = S::Set(oz);
                bool any = false;
                for (uint32_t v = 0; v < Vectors; ++v) {
                    const uint16_t* at = offsets + v * Width;
                    const F qx = S::LoadU16(at), qy = S::LoadU16(at + Grid::BlockSlots),
                            qz = S::LoadU16(at + 2 * Grid::BlockSlots);
                    F px = S::MulAdd(m[0], qx, o0), py = S::MulAdd(m[4], qy, o1), pz = S::MulAdd(m[8], qz, o2);
                    if constexpr (!RightAngles) {
                        px = S::MulAdd(m[6], qz, S::MulAdd(m[3], qy, px));
                        py = S::MulAdd(m[7], qz, S::MulAdd(m[1], qx, py));
                        pz = S::MulAdd(m[5], qy, S::MulAdd(m[2], qx, pz));
                    }
                    d2[v] = S::MulAdd(pz, pz, S::MulAdd(py, py, S::Mul(px, px)));
                    keep[v] = S::And(keep[v], S::Le(d2[v], radius2));
                    any = any || S::Any(keep[v]);
                }
                if (!any) continue;
            }
            I dst[Vectors];
            for (uint32_t v = 0; v < Vectors; ++v)
                dst[v] = S::LoadTexels(texels + v * RowsPerVector * rowBytes, rowBytes, keep[v]);
            uint32_t slots = 0;
            for (uint32_t v = 0; v < Vectors; ++v) {
                I weight = fullWeight;
                if (!wholeCore) {
                    // Within the sphere t is at most 1 but for rounding, which leaves a weight of 0;
                    // beyond it the weight is not used.
                    const F t = S::Max(S::MulSub(S::Sqrt(d2[v]), toUnit, innerToUnit), zero);
                    weight = S::ToInt(S::NegMulAdd(S::Mul(t, t), S::NegMulAdd(twoScale, t, threeScale), roundedScale));
                }
                // Lanes with a weight of 0 are not written.
                const M paints = S::And(keep[v], S::GreaterI(weight, zeroI));
                slots |= S::Bits(paints) << (v * Width);
                S::StoreTexels(texels + v * RowsPerVector * rowBytes, rowBytes, paints,
                               Blend(dst[v], weight, targetRb, targetGa));
            }
            if constexpr (S::DeferredSummary) {
                paintedSlots[k] = slots;
                result.painted += static_cast<size_t>(__builtin_popcount(slots));
            } else if (slots) {
                AddBlock(result, block, slots, tileMark, tilesWide);
            }
        }
        if constexpr (S::DeferredSummary)
            S::Summarize(paintedSlots, corners, blockCount, tileMark, tilesWide, result);
        pass.result = result;
    }

    static void Stamp(StampPass& pass) {
        if (pass.rightAngles)
            Run<true>(pass);
        else
            Run<false>(pass);
    }

    static constexpr Kernel Make() { return {&TestBalls, &Stamp}; }
};

} // namespace Engine::Stamp
