/*
 * Dispatches the rounded-rectangle fill by colour op; the template, not this call, limits the
 * radius to between 0 and half the shorter side.
 */
#include "graphics/kernels/MFillRoundRectangleKernel.h"

#include "graphics/kernels/MKernelTable.h"

void MColorOpKernel::FillRoundRectangle(MColorOp op, MBitmap& target, MRect rect, int32_t radius,
                                        MColor color)
{
    constexpr auto member = [](MBitmap& t, auto f, MRect g, int32_t r) { FillRoundRectangle(t, g, r, f); };
    MKernelTable<decltype(member), MRect, int32_t>::Call(op, target, color, rect, radius);
}
