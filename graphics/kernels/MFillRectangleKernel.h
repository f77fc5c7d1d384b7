#pragma once

#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOp.h"

namespace MColorOpKernel {

// Every pixel of the rectangle inside the clip at coverage 255, row by row,
// left to right; an inverted rectangle fills nothing.
template <class Target, class Functor>
void FillRectangle(Target& target, MRect r, Functor f)
{
    target.ClipRect(r);
    for (int32_t y = r.y1; y <= r.y2; ++y) {
        if constexpr (requires { f.ApplyRun(target, r.x1, y, r.x2 - r.x1 + 1); }) {
            if (r.x1 <= r.x2)
                f.ApplyRun(target, r.x1, y, r.x2 - r.x1 + 1);
        } else {
            for (int32_t x = r.x1; x <= r.x2; ++x)
                f.ApplyCoverage(target, x, y, 255);
        }
    }
}

void FillRectangle(MColorOp op, MBitmap& target, MRect r, MColor color);

} // namespace MColorOpKernel
