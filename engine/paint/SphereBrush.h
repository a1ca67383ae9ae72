#pragma once
// Paints every baked texel whose surface point, placed in the world by the object's transform,
// lies within a world-space sphere. The texel moves towards the brush colour (all four channels)
// by opacity * falloff. With a spray direction, only surface that faces the spray takes paint, so
// the hidden back of a thin part stays clean.
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

#include <cstddef>

namespace Engine {

class MeshBake;
class PaintTexture;

struct SphereBrush {
    Vector3 center{0.0f};
    float radius = 0.1f;
    Color color = Color::Red();
    /// 0..1, the most a single stamp moves a texel towards the colour.
    float opacity = 1.0f;
    /// 0..1, the fraction of the radius painted at full strength. 1 is a hard edge.
    float hardness = 1.0f;
    /// World direction the paint travels in; zero paints whatever way the surface faces. Otherwise
    /// a texel whose world-space surface normal n has dot(n, sprayDirection) >= 0 takes no paint.
    Vector3 sprayDirection{0.0f};

    /// 1 up to hardness * radius, then a smoothstep down to 0 at the radius (flat at both ends, so
    /// overlapping soft stamps show no rings), 0 beyond.
    float Falloff(float distance) const;
    /// Falloff(sqrt(distance2)) as stamps compute it, without a square root instruction or a
    /// division: within 1e-4 of the exact value, far below the 1/256 steps of a weight.
    float FalloffSquared(float distance2) const;

    /// Stamps once; objectToWorld may rotate and scale non-uniformly (not project). Weights are
    /// opacity * FalloffSquared, applied in 1/256ths. Returns how many texels were blended (weight
    /// at least 1/512) and grows the texture's dirty rectangle around them (and marks exactly the
    /// tiles they lie in). The bake must have the texture's size.
    size_t Paint(PaintTexture& texture, const MeshBake& bake,
                 const Matrix4& objectToWorld = Matrix4(1.0f)) const;

    /// What a stamp reads of the bake: the cells of the grid's table it spans, the blocks whose
    /// balls it tests, the blocks it reads (points, or for blocks wholly within the hard core
    /// nothing but their header) and their covered texels, and the bytes that takes (normals too
    /// when there is a spray direction).
    struct Footprint {
        size_t cells = 0;
        size_t tested = 0;
        size_t blocks = 0;
        size_t records = 0;
        size_t bytes = 0;
    };
    Footprint Reach(const MeshBake& bake, const Matrix4& objectToWorld = Matrix4(1.0f)) const;

    /// Which inner loops stamps run: AVX-512 or AVX2 on x86-64 processors with them, SIMD128 in a
    /// browser build for WebAssembly SIMD, or the portable ones every build has. All are one body
    /// (engine/paint/StampKernelBody.h) and paint the same bytes. Stamps run the widest the
    /// processor has, up to the one given to UseKernel (at first the widest of all); for tests and
    /// benchmarks that compare them.
    enum class Kernel { Avx512, Avx2, Simd128, Portable };
    static void UseKernel(Kernel widest);
    /// The kernel stamps run now.
    static Kernel ActiveKernel();
};

} // namespace Engine
