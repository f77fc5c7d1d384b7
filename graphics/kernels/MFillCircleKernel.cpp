#include "graphics/kernels/MFillCircleKernel.h"

#include "graphics/kernels/MKernelTable.h"

namespace {

struct FillCircleFamily {
    template <class Functor>
    static void Run(MBitmap& target, Functor f, const MPoint& centre, int32_t radius)
    {
        MColorOpKernel::FillCircle(target, centre, radius, f);
    }
};

} // namespace

void MColorOpKernel::FillCircle(MColorOp op, MBitmap& target, const MPoint& centre, int32_t radius,
                                MColor color)
{
    MKernelTable<FillCircleFamily, const MPoint&, int32_t>::Call(op, target, color, centre, radius);
}

template void MColorOpKernel::FillCircle<MAlphaMask, MAlphaMaskFunctor>(MAlphaMask&, const MPoint&, int32_t,
                                                                        MAlphaMaskFunctor);
