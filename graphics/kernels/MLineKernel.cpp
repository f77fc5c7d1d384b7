#include "graphics/kernels/MLineKernel.h"

#include "graphics/kernels/MKernelTable.h"

namespace {

struct LineFamily {
    template <class Functor>
    static void Run(MBitmap& target, Functor f, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        MColorOpKernel::Line(target, x0, y0, x1, y1, f);
    }
    template <class Functor>
    static void Run(MBitmap& target, Functor f, MPointDouble p0, MPointDouble p1)
    {
        MColorOpKernel::Line(target, p0, p1, f);
    }
};

} // namespace

void MColorOpKernel::Line(MColorOp op, MBitmap& target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          MColor color)
{
    MKernelTable<LineFamily, int32_t, int32_t, int32_t, int32_t>::Call(op, target, color, x0, y0, x1, y1);
}

void MColorOpKernel::Line(MColorOp op, MBitmap& target, MPointDouble p0, MPointDouble p1, MColor color)
{
    MKernelTable<LineFamily, MPointDouble, MPointDouble>::Call(op, target, color, p0, p1);
}
