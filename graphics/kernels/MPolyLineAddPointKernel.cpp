#include "graphics/kernels/MPolyLineAddPointKernel.h"

#include "graphics/kernels/MKernelTable.h"

namespace {

struct PolyLineAddPointFamily {
    template <class Functor, class Point>
    static void Run(MBitmap& target, Functor f, Point point)
    {
        MColorOpKernel::PolyLineAddPoint(target, point, f);
    }
};

} // namespace

void MColorOpKernel::PolyLineAddPoint(MColorOp op, MBitmap& target, const MPoint& point, MColor color)
{
    MKernelTable<PolyLineAddPointFamily, MPoint>::Call(op, target, color, point);
}

void MColorOpKernel::PolyLineAddPoint(MColorOp op, MBitmap& target, const MPointDouble& point, MColor color)
{
    MKernelTable<PolyLineAddPointFamily, MPointDouble>::Call(op, target, color, point);
}
