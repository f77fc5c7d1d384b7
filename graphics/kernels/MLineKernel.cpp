/*
 * Dispatches by colour op both the whole-pixel line, which splits coverage, and the anti-aliased
 * double line. Either draws nothing for an op outside 1 to 16.
 */
#include "graphics/kernels/MLineKernel.h"

#include "graphics/kernels/MKernelTable.h"

void MColorOpKernel::Line(MColorOp op, MBitmap& target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          MColor color)
{
    constexpr auto member
        = [](MBitmap& t, auto f, int32_t a, int32_t b, int32_t c, int32_t d) { Line(t, a, b, c, d, f); };
    MKernelTable<decltype(member), int32_t, int32_t, int32_t, int32_t>::Call(op, target, color, x0, y0, x1,
                                                                             y1);
}

// Double end points are passed by value; end points that are not finite are rejected inside the
// template.
void MColorOpKernel::Line(MColorOp op, MBitmap& target, MPointDouble p0, MPointDouble p1, MColor color)
{
    constexpr auto member = [](MBitmap& t, auto f, MPointDouble a, MPointDouble b) { Line(t, a, b, f); };
    MKernelTable<decltype(member), MPointDouble, MPointDouble>::Call(op, target, color, p0, p1);
}
