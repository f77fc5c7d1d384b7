/*
 * Dispatches the rectangle fill by colour op; clipping to the target happens inside the template.
 */
#include "graphics/kernels/MFillRectangleKernel.h"

#include "graphics/kernels/MKernelTable.h"

void MColorOpKernel::FillRectangle(MColorOp op, MBitmap& target, MRect r, MColor color)
{
    constexpr auto member = [](MBitmap& t, auto f, MRect g) { FillRectangle(t, g, f); };
    MKernelTable<decltype(member), MRect>::Call(op, target, color, r);
}
