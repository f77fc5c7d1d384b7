#include "graphics/kernels/MFillPolygonKernel.h"

#include "graphics/kernels/MKernelTable.h"

namespace {

struct FillPolygonFamily {
    template <class Functor, class Point>
    static void Run(MBitmap& target, Functor f, const MList<Point>* points, MPoint offset)
    {
        MColorOpKernel::FillPolygon(target, *points, offset, f);
    }
};

} // namespace

void MColorOpKernel::FillPolygon(MColorOp op, MBitmap& target, const MList<MPoint>& points,
                                 const MPoint& offset, MColor color)
{
    MKernelTable<FillPolygonFamily, const MList<MPoint>*, MPoint>::Call(op, target, color, &points, offset);
}

void MColorOpKernel::FillPolygon(MColorOp op, MBitmap& target, const MList<MPointDouble>& points,
                                 const MPoint& offset, MColor color)
{
    MKernelTable<FillPolygonFamily, const MList<MPointDouble>*, MPoint>::Call(op, target, color, &points,
                                                                              offset);
}
