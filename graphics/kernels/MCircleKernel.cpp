#include "graphics/kernels/MCircleKernel.h"

#include "graphics/kernels/MKernelTable.h"

namespace {

struct CircleFamily {
    template <class Functor>
    static void Run(MBitmap& target, Functor f, const MPoint& centre, int32_t radius)
    {
        MColorOpKernel::Circle(target, centre, radius, f);
    }
};

} // namespace

void MColorOpKernel::Circle(MColorOp op, MBitmap& target, const MPoint& centre, int32_t radius, MColor color)
{
    MKernelTable<CircleFamily, const MPoint&, int32_t>::Call(op, target, color, centre, radius);
}
