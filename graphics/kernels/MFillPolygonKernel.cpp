/*
 * Dispatches the integer and double polygon fills to the template chosen by the colour op. The
 * point list is passed by address, since the table forwards every geometry argument by value.
 */
#include "graphics/kernels/MFillPolygonKernel.h"

#include "graphics/kernels/MKernelTable.h"

void MColorOpKernel::FillPolygon(MColorOp op, MBitmap& target, const MList<MPoint>& points,
                                 const MPoint& offset, MColor color)
{
    constexpr auto member
        = [](MBitmap& t, auto f, const MList<MPoint>* p, MPoint o) { FillPolygon(t, *p, o, f); };
    // An op outside 1 to 16 draws nothing; the offset is added to each vertex inside the template.
    MKernelTable<decltype(member), const MList<MPoint>*, MPoint>::Call(op, target, color, &points, offset);
}

void MColorOpKernel::FillPolygon(MColorOp op, MBitmap& target, const MList<MPointDouble>& points,
                                 const MPoint& offset, MColor color)
{
    constexpr auto member
        = [](MBitmap& t, auto f, const MList<MPointDouble>* p, MPoint o) { FillPolygon(t, *p, o, f); };
    // Each double vertex is truncated to whole pixels after the offset is added.
    MKernelTable<decltype(member), const MList<MPointDouble>*, MPoint>::Call(op, target, color, &points,
                                                                             offset);
}
