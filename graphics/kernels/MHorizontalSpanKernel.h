#pragma once

#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOp.h"
#include "graphics/kernels/MSpanRange.h"

namespace MColorOpKernel {

// One row from x1 to x2 (either order) at coverage 255, clamped to the clip
// columns; nothing when the row lies outside the clip rows. Pixels go left to
// right; a functor with a run form gets the whole span at once.
template <class Target, class Functor>
void HorizontalSpan(Target& target, int32_t x1, int32_t y, int32_t x2, Functor f)
{
    const MRect clip = target.GetClipRect();
    int32_t left, right;
    if (!clip.ContainsY(y) || !ClampSpan(x1, x2, clip.x1, clip.x2, left, right))
        return;
    if constexpr (requires { f.ApplyRun(target, left, y, right - left + 1); })
        f.ApplyRun(target, left, y, right - left + 1);
    else
        for (int32_t x = left; x <= right; ++x)
            f.ApplyCoverage(target, x, y, 255);
}

void HorizontalSpan(MColorOp op, MBitmap& target, int32_t x1, int32_t y, int32_t x2, MColor color);

} // namespace MColorOpKernel
