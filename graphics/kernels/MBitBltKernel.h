#pragma once

#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOp.h"
#include "graphics/kernels/MBlitRun.h"

#include <cstdint>

namespace MColorOpKernel {

// Source pixels from sourcePoint on into the rectangle, one to one: the
// rectangle and the point are clipped together to the target's clip and the
// source's extent, then each row is handed over left to right. A palette
// source has no 32-bit pixels to read and draws nothing.
template <class Target, class Functor>
void BitBlt(Target& target, MRect r, const MBitmap& source, MPoint sourcePoint, Functor f)
{
    if (source.IsPaletteMode() || target.ClipBlitRect(r, sourcePoint, source))
        return;
    const bool sameBitmap = static_cast<const void*>(&target) == static_cast<const void*>(&source);
    const int32_t width = r.x2 - r.x1 + 1;
    for (int32_t y = r.y1, sy = sourcePoint.y; y <= r.y2; ++y, ++sy)
        BlitRow(target, r.x1, y, source.GetPixelAddress(sourcePoint.x, sy), width, f, sameBitmap);
}

void BitBlt(MColorOp op, MBitmap& target, MRect r, const MBitmap& source, MPoint sourcePoint, uint8_t alpha);

} // namespace MColorOpKernel
