/*
 * Draws the one-pixel rectangle outline by handing the templated Rectangle to MKernelTable as a
 * lambda.
 */
#include "graphics/kernels/MRectangleKernel.h"

#include "graphics/kernels/MKernelTable.h"

void MColorOpKernel::Rectangle(MColorOp op, MBitmap& target, const MRect& r, MColor color)
{
    constexpr auto member = [](MBitmap& t, auto f, const MRect& g) { Rectangle(t, g, f); };
    MKernelTable<decltype(member), const MRect&>::Call(op, target, color, r);
}
