#include "graphics/kernels/MFillRoundRectangleKernel.h"

#include "graphics/kernels/MKernelTable.h"

namespace {

struct FillRoundRectangleFamily {
    template <class Functor>
    static void Run(MBitmap& target, Functor f, MRect rect, int32_t radius)
    {
        MColorOpKernel::FillRoundRectangle(target, rect, radius, f);
    }
};

} // namespace

void MColorOpKernel::FillRoundRectangle(MColorOp op, MBitmap& target, MRect rect, int32_t radius,
                                        MColor color)
{
    MKernelTable<FillRoundRectangleFamily, MRect, int32_t>::Call(op, target, color, rect, radius);
}
