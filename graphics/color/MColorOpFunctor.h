#pragma once

#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColor.h"
#include "graphics/color/MColorOp.h"

#include <cstdint>

// The pixel rules of the sixteen colour operations, written once. p is the
// destination pixel, s the source colour and a its effective alpha (0 to 255);
// s.a is never read. Every rule is integer byte arithmetic with the exact
// shifts of the operation, so results match to the unit.
namespace MColorOpRule {

// The one blend step: weights a and 255 - a, then a shift, so a = 0 still
// lowers a non-zero channel by one.
constexpr int Blend(int v, int p, int a) { return (v * a + p * (255 - a)) >> 8; }
constexpr int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
constexpr int Max3(int x, int y, int z) { return x > y ? (x > z ? x : z) : (y > z ? y : z); }

// One colour channel of the operations that treat R, G and B alike.
template <MColorOp Op>
constexpr int Channel(int p, int s, int a)
{
    if constexpr (Op == MColorOp::Alphablend || Op == MColorOp::Overlay)
        return Blend(s, p, a);
    else if constexpr (Op == MColorOp::Modulate)
        return Blend((s * (p + 1)) >> 8, p, a);
    else if constexpr (Op == MColorOp::Invert)
        return Blend(255 - p, p, a);
    else if constexpr (Op == MColorOp::Add)
        return p + (((s + 1) * a) >> 8) > 255 ? 255 : p + (((s + 1) * a) >> 8);
    else if constexpr (Op == MColorOp::Subtract)
        return p - (((s + 1) * a) >> 8) < 0 ? 0 : p - (((s + 1) * a) >> 8);
    else if constexpr (Op == MColorOp::Difference)
        return Blend(s > p ? s - p : 0, p, a);
    else if constexpr (Op == MColorOp::IncContrast)
        return Blend(Clamp(127 + ((4335 - 16 * s) * (p - 127)) / 255), p, a);
    else if constexpr (Op == MColorOp::DecContrast)
        return Blend(Clamp(127 + (s * (p - 127)) / 255), p, a);
    else if constexpr (Op == MColorOp::LightenByContrast) {
        const int k = ((s + 1) * a) >> 8;
        return k == 255 ? 255 : Clamp((p * 255) / (255 - k));
    } else if constexpr (Op == MColorOp::DarkenByContrast) {
        const int k = ((256 - s) * a) >> 8;
        return k == 255 ? 0 : Clamp(((p - k) * 255) / (255 - k));
    } else {
        static_assert(Op == MColorOp::AddAndOverflow, "no per-channel rule for this operation");
        return (p + s) & 255;
    }
}

// Rescales R, G and B so that the largest becomes t; black becomes grey t.
constexpr void SetBrightness(MColor& p, int t)
{
    const int m = Max3(p.r, p.g, p.b);
    if (m == 0) {
        p.r = p.g = p.b = uint8_t(t);
        return;
    }
    p.r = uint8_t((p.r * t) / m);
    p.g = uint8_t((p.g * t) / m);
    p.b = uint8_t((p.b * t) / m);
}

template <MColorOp Op>
constexpr void Apply(MColor& p, MColor s, int a)
{
    if constexpr (Op == MColorOp::Copy) {
        p = MColor(s.r, s.g, s.b, uint8_t(a));
    } else if constexpr (Op == MColorOp::Color) {
        // The source's hue, the product of the saturations, the pixel's value.
        uint8_t hp = 0, sp = 0, vp = 0, hs = 0, ss = 0, vs = 0;
        p.GetHSV(hp, sp, vp);
        s.GetHSV(hs, ss, vs);
        MColor t = s;
        t.SetHSV(hs, uint8_t(((ss + 1) * sp) >> 8), vp);
        p.r = uint8_t(Blend(t.r, p.r, a));
        p.g = uint8_t(Blend(t.g, p.g, a));
        p.b = uint8_t(Blend(t.b, p.b, a));
    } else if constexpr (Op == MColorOp::Lighten) {
        const int d = ((Max3(s.r, s.g, s.b) + 1) * a) >> 8;
        const int t = Max3(p.r, p.g, p.b) + d;
        SetBrightness(p, t > 255 ? 255 : t);
    } else if constexpr (Op == MColorOp::Darken) {
        const int d = ((256 - Max3(s.r, s.g, s.b)) * a) >> 8;
        const int t = Max3(p.r, p.g, p.b) - d;
        SetBrightness(p, t < 0 ? 0 : t);
    } else {
        if constexpr (Op == MColorOp::Overlay) {
            // A transparent pixel takes the source whole.
            if (p.a == 0) {
                p = MColor(s.r, s.g, s.b, uint8_t(a));
                return;
            }
            p.a = uint8_t(p.a + a > 255 ? 255 : p.a + a);
        }
        p.r = uint8_t(Channel<Op>(p.r, s.r, a));
        p.g = uint8_t(Channel<Op>(p.g, s.g, a));
        p.b = uint8_t(Channel<Op>(p.b, s.b, a));
    }
}

// A constant alpha or a coverage scales an alpha: 255 keeps it, 0 gives 0.
constexpr int ScaleAlpha(int alpha, int weight) { return ((alpha + 1) * weight) >> 8; }

// Full-coverage runs with SIMD bodies; each equals the per-pixel rule bit for bit.
void CopyRun(MColor* pixels, int32_t count, MColor color);
void AlphablendRun(MColor* pixels, int32_t count, MColor color);

} // namespace MColorOpRule

// The pixel functor of one colour operation: a colour and nothing else,
// passed by value into every kernel. Neither entry checks coordinates: the
// kernels clip first.
template <MColorOp Op>
class MColorOpFunctor {
public:
    static_assert(int(Op) >= 1 && int(Op) <= 16);
    static constexpr MColorOp Operation = Op;

    // The drawing colour of shapes, masks and text.
    explicit MColorOpFunctor(MColor color) : color_(color) {}
    // The blits' constant alpha: white with that alpha; only the alpha is read.
    explicit MColorOpFunctor(uint8_t alpha) : color_(255, 255, 255, alpha) {}

    MColor GetColor() const { return color_; }

    // The blits: the source pixel with its alpha scaled by the constant alpha.
    void Apply(MBitmap& target, int32_t x, int32_t y, MColor source) const
    {
        MColorOpRule::Apply<Op>(*target.GetPixelAddress(x, y), source,
                                MColorOpRule::ScaleAlpha(source.a, color_.a));
    }
    // Everything else: the colour with its alpha scaled by the coverage.
    void ApplyCoverage(MBitmap& target, int32_t x, int32_t y, uint8_t coverage) const
    {
        MColorOpRule::Apply<Op>(*target.GetPixelAddress(x, y), color_,
                                MColorOpRule::ScaleAlpha(color_.a, coverage));
    }
    // count pixels from (x, y) to the right at coverage 255; count may be 0.
    void ApplyRun(MBitmap& target, int32_t x, int32_t y, int32_t count) const
    {
        MColor* p = target.GetPixelAddress(x, y);
        if constexpr (Op == MColorOp::Copy)
            MColorOpRule::CopyRun(p, count, color_);
        else if constexpr (Op == MColorOp::Alphablend)
            MColorOpRule::AlphablendRun(p, count, color_);
        else
            for (int32_t i = 0; i < count; ++i)
                MColorOpRule::Apply<Op>(p[i], color_, color_.a);
    }

private:
    MColor color_;
};
