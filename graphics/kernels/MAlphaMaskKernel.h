#pragma once

#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOp.h"

#include <cstdint>

namespace MColorOpKernel {

// The functor's colour through a coverage mask: destination pixel (x, y)
// gets the mask byte at offset + (x - left, y - top) as its coverage. The
// rectangle and the offset are clipped together to the target's clip and the
// mask. A mask with row spans hands over only its covered runs; without them
// every pixel of the clipped rectangle is visited, coverage 0 included.
template <class Target, class Functor>
void AlphaMask(Target& target, MRect r, const MAlphaMask& mask, MPoint offset, Functor f)
{
    if (target.ClipBlitRect(r, offset, mask))
        return;
    const MAlphaMask::RowSpans* spans = mask.GetRowSpans();
    if (spans == nullptr) {
        for (int32_t y = r.y1, my = offset.y; y <= r.y2; ++y, ++my) {
            const uint8_t* coverage = mask.GetAddress(offset.x, my);
            for (int32_t x = r.x1; x <= r.x2; ++x)
                f.ApplyCoverage(target, x, y, *coverage++);
        }
        return;
    }
    // The spans stand in ascending rows, so the walk starts at the first row
    // under the rectangle and stops past the last one.
    const int32_t lastColumn = r.x2 - r.x1 + offset.x;
    const int32_t lastRow = r.y2 - r.y1 + offset.y;
    const int32_t dx = r.x1 - offset.x, dy = r.y1 - offset.y;
    const int32_t count = spans->GetCount();
    int32_t i = 0;
    while (i < count && spans->GetItem(i).y < offset.y)
        ++i;
    for (; i < count; ++i) {
        const MAlphaMaskSpan& span = spans->GetItem(i);
        if (span.y > lastRow)
            break;
        const int32_t x1 = span.x1 > offset.x ? span.x1 : offset.x;
        const int32_t x2 = span.x2 < lastColumn ? span.x2 : lastColumn;
        const uint8_t* coverage = mask.GetAddress(0, span.y);
        for (int32_t mx = x1; mx <= x2; ++mx)
            f.ApplyCoverage(target, mx + dx, span.y + dy, coverage[mx]);
    }
}

void AlphaMask(MColorOp op, MBitmap& target, MRect r, const MAlphaMask& mask, MPoint offset, MColor color);

} // namespace MColorOpKernel
