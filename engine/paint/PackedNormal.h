#pragma once
// The decode of a packed normal (octahedral, 2 x 16 bits: x in the low half, y in the high), written
// once over a lane type: the point grid decodes one normal at a time with ScalarLanes, each stamp
// kernel eight or sixteen at a time with its own vector lanes. Every decode runs the same
// operations in the same order (a kernel may fuse MulAdd's product and sum into one rounding).
//
// A lane type L has types F (floats) and U (32-bit words) and static functions Set, LowHalf,
// HighHalf, Add, Sub, Mul, MulAdd, Abs, CopySign, Less and Select (see ScalarLanes).
#include <cmath>
#include <cstdint>

namespace Engine {

/// Decodes packed into x, y, z, not normalised: its direction (and so the sign of any dot product
/// with it) is the normal's, for a facing test per texel without a square root.
template <class L>
inline void UnpackNormal(typename L::U packed, typename L::F& x, typename L::F& y, typename L::F& z) {
    using F = typename L::F;
    const F toSigned = L::Set(2.0f / 65535.0f), one = L::Set(1.0f), minusOne = L::Set(-1.0f);
    const F px = L::MulAdd(L::LowHalf(packed), toSigned, minusOne);
    const F py = L::MulAdd(L::HighHalf(packed), toSigned, minusOne);
    const F ax = L::Abs(px), ay = L::Abs(py);
    z = L::Sub(L::Sub(one, ax), ay);
    // Folded into the lower half: (1 - |py|) with the sign of px (px is never -0), and the same for y.
    const auto folded = L::Less(z, L::Set(0.0f));
    x = L::Select(folded, L::CopySign(L::Sub(one, ay), px), px);
    y = L::Select(folded, L::CopySign(L::Sub(one, ax), py), py);
}

/// One lane.
struct ScalarLanes {
    using F = float;
    using U = uint32_t;
    static F Set(float v) { return v; }
    static F LowHalf(U v) { return static_cast<float>(static_cast<int>(v & 0xffffu)); }
    static F HighHalf(U v) { return static_cast<float>(static_cast<int>(v >> 16)); }
    static F Add(F a, F b) { return a + b; }
    static F Sub(F a, F b) { return a - b; }
    static F Mul(F a, F b) { return a * b; }
    static F MulAdd(F a, F b, F c) { return a * b + c; }
    static F Abs(F a) { return std::fabs(a); }
    static F CopySign(F magnitude, F sign) { return std::copysign(magnitude, sign); }
    static bool Less(F a, F b) { return a < b; }
    static F Select(bool which, F ifTrue, F ifFalse) { return which ? ifTrue : ifFalse; }
};

} // namespace Engine
