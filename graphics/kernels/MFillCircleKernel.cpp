/*
 * Runs the filled-disc kernel for an operation chosen at run time through MKernelTable and the
 * forwarding lambda.
 */
#include "graphics/kernels/MFillCircleKernel.h"

#include "graphics/kernels/MKernelTable.h"

void MColorOpKernel::FillCircle(MColorOp op, MBitmap& target, const MPoint& centre, int32_t radius,
                                MColor color)
{
    constexpr auto member = [](MBitmap& t, auto f, const MPoint& c, int32_t r) { FillCircle(t, c, r, f); };
    MKernelTable<decltype(member), const MPoint&, int32_t>::Call(op, target, color, centre, radius);
}

// The mask instantiation that the header declares extern is compiled here, once.
template void MColorOpKernel::FillCircle<MAlphaMask, MAlphaMaskFunctor>(MAlphaMask&, const MPoint&, int32_t,
                                                                        MAlphaMaskFunctor);
