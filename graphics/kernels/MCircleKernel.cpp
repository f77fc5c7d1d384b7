/*
 * Runs the circle-outline kernel for an operation chosen at run time; the lambda hands the
 * functor, centre and radius to the template.
 */
#include "graphics/kernels/MCircleKernel.h"

#include "graphics/kernels/MKernelTable.h"

void MColorOpKernel::Circle(MColorOp op, MBitmap& target, const MPoint& centre, int32_t radius, MColor color)
{
    constexpr auto member = [](MBitmap& t, auto f, const MPoint& c, int32_t r) { Circle(t, c, r, f); };
    MKernelTable<decltype(member), const MPoint&, int32_t>::Call(op, target, color, centre, radius);
}
