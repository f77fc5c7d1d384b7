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
// count bilinear samples between two adjacent source rows (upper row0, lower
// row1) at the column taps and the row weight; equal to
// MBitmap::GetInterpolatedPixel for a source at least 2 x 2.
void SampleRow(MColor* samples, const MColor* row0, const MColor* row1, const MBitmap::SampleTap* columns,
               int32_t count, uint8_t rowWeight);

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
