#pragma once

#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOpFunctor.h"

#include <cstdint>
#include <type_traits>

namespace MColorOpKernel {

// Source runs with SIMD bodies for the two most frequent blits; each equals
// the functor's Apply pixel by pixel, bit for bit. Source and destination
// must not overlap.
void CopySourceRun(MColor* pixels, const MColor* source, int32_t count, uint8_t alpha);
void AlphablendSourceRun(MColor* pixels, const MColor* source, int32_t count, uint8_t alpha);
// The two halves of a bilinear sample from a 32-bit bitmap at least 2 pixels
// wide and high, as MBitmap::GetInterpolatedPixel forms them: each pixel
// mixed with its right neighbour at the column taps, then an upper and a
// lower mixed row mixed by the row weight.
void MixColumns(MColor* mixed, const MColor* row, const MBitmap::SampleTap* columns, int32_t count);
void MixRows(MColor* mixed, const MColor* upper, const MColor* lower, int32_t count, uint8_t weight);

// count source pixels into one target row from (x, y) on, left to right.
// Within one bitmap every pixel is read after the writes before it, so only
// distinct bitmaps take the runs.
template <class Target, class Functor>
void BlitRow(Target& target, int32_t x, int32_t y, const MColor* source, int32_t count, const Functor& f,
             bool sameBitmap)
{
    if constexpr (std::is_same_v<Target, MBitmap>) {
        if (!sameBitmap) {
            if constexpr (std::is_same_v<Functor, MColorOpFunctor<MColorOp::Copy>>) {
                CopySourceRun(target.GetPixelAddress(x, y), source, count, f.GetColor().a);
                return;
            } else if constexpr (std::is_same_v<Functor, MColorOpFunctor<MColorOp::Alphablend>>) {
                AlphablendSourceRun(target.GetPixelAddress(x, y), source, count, f.GetColor().a);
                return;
            }
        }
    }
    for (int32_t i = 0; i < count; ++i)
        f.Apply(target, x + i, y, source[i]);
}

} // namespace MColorOpKernel
