/*
 * Draws an open poly-line through integer or double vertices onto a bitmap under a colour
 * operation. Each entry point passes its arguments to MKernelTable together with PolyLineFamily,
 * whose Run receives the target, a functor and those arguments and calls the templated PolyLine in
 * the header.
 */
#include "graphics/kernels/MPolyLineKernel.h"

#include "graphics/kernels/MKernelTable.h"

namespace {

struct PolyLineFamily {
    template <class Functor, class Point>
    static void Run(MBitmap& target, Functor f, const MList<Point>* points, MPoint offset)
    {
        // The list arrives by pointer and is dereferenced here.
        MColorOpKernel::PolyLine(target, *points, offset, f);
    }
};

} // namespace

void MColorOpKernel::PolyLine(MColorOp op, MBitmap& target, const MList<MPoint>& points, const MPoint& offset,
                              MColor color)
{
    // The list is passed by address rather than by value, and Run dereferences it.
    MKernelTable<PolyLineFamily, const MList<MPoint>*, MPoint>::Call(op, target, color, &points, offset);
}

void MColorOpKernel::PolyLine(MColorOp op, MBitmap& target, const MList<MPointDouble>& points,
                              const MPoint& offset, MColor color)
{
    MKernelTable<PolyLineFamily, const MList<MPointDouble>*, MPoint>::Call(op, target, color, &points,
                                                                           offset);
}
