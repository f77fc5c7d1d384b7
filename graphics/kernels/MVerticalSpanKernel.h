#pragma once

#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOp.h"
#include "graphics/kernels/MSpanRange.h"

namespace MColorOpKernel {

// One column from y1 to y2 (either order) at coverage 255, clamped to the
// clip rows; nothing when the column lies outside the clip columns. Pixels go
// top to bottom.
template <class Target, class Functor>
void VerticalSpan(Target& target, int32_t x, int32_t y1, int32_t y2, Functor f)
{
    const MRect clip = target.GetClipRect();
    int32_t top, bottom;
    if (!clip.ContainsX(x) || !ClampSpan(y1, y2, clip.y1, clip.y2, top, bottom))
        return;
    for (int32_t y = top; y <= bottom; ++y)
        f.ApplyCoverage(target, x, y, 255);
}

void VerticalSpan(MColorOp op, MBitmap& target, int32_t x, int32_t y1, int32_t y2, MColor color);

} // namespace MColorOpKernel
