/*
 * Dispatches one polyline step by colour op. An op outside 1 to 16 reaches no template, so the
 * target's current point then stays where it was.
 */
#include "graphics/kernels/MPolyLineAddPointKernel.h"

#include "graphics/kernels/MKernelTable.h"

void MColorOpKernel::PolyLineAddPoint(MColorOp op, MBitmap& target, const MPoint& point, MColor color)
{
    constexpr auto member = [](MBitmap& t, auto f, MPoint p) { PolyLineAddPoint(t, p, f); };
    MKernelTable<decltype(member), MPoint>::Call(op, target, color, point);
}

void MColorOpKernel::PolyLineAddPoint(MColorOp op, MBitmap& target, const MPointDouble& point, MColor color)
{
    constexpr auto member = [](MBitmap& t, auto f, MPointDouble p) { PolyLineAddPoint(t, p, f); };
    MKernelTable<decltype(member), MPointDouble>::Call(op, target, color, point);
}
