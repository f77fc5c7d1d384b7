#pragma once

#include "graphics/kernels/MHorizontalSpanKernel.h"
#include "graphics/kernels/MVerticalSpanKernel.h"

namespace MColorOpKernel {

// The one-pixel outline: the top row, the bottom row (both left to right),
// then the left and right columns strictly between them. Each span clips on
// its own. A rectangle one row high hands its row over twice, one column wide
// its inner column twice.
template <class Target, class Functor>
void Rectangle(Target& target, const MRect& r, Functor f)
{
    HorizontalSpan(target, r.x1, r.y1, r.x2, f);
    HorizontalSpan(target, r.x1, r.y2, r.x2, f);
    // In 64 bits: top + 1 and bottom - 1 must not overflow at the int limits.
    if (int64_t(r.y1) + 1 <= int64_t(r.y2) - 1) {
        VerticalSpan(target, r.x1, r.y1 + 1, r.y2 - 1, f);
        VerticalSpan(target, r.x2, r.y1 + 1, r.y2 - 1, f);
    }
}

void Rectangle(MColorOp op, MBitmap& target, const MRect& r, MColor color);

} // namespace MColorOpKernel
