/*
 * Runs the bitmap-copy kernel for an operation chosen at run time; the colour is white at the
 * given alpha, so the alpha is the only value the caller sets.
 */
#include "graphics/kernels/MBitBltKernel.h"

#include "graphics/kernels/MKernelTable.h"

void MColorOpKernel::BitBlt(MColorOp op, MBitmap& target, MRect r, const MBitmap& source, MPoint sourcePoint,
                            uint8_t alpha)
{
    constexpr auto member
        = [](MBitmap& t, auto f, MRect g, const MBitmap* s, MPoint p) { BitBlt(t, g, *s, p, f); };
    MKernelTable<decltype(member), MRect, const MBitmap*, MPoint>::Call(
        op, target, MColor(255, 255, 255, alpha), r, &source, sourcePoint);
}
