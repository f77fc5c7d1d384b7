/*
 * Runs the coverage-mask kernel for an operation chosen at run time; the lambda passes the functor
 * it is handed, with the rectangle, mask and offset, on to the template kernel.
 */
#include "graphics/kernels/MAlphaMaskKernel.h"

#include "graphics/kernels/MKernelTable.h"

void MColorOpKernel::AlphaMask(MColorOp op, MBitmap& target, MRect r, const MAlphaMask& mask, MPoint offset,
                               MColor color)
{
    constexpr auto member
        = [](MBitmap& t, auto f, MRect g, const MAlphaMask* m, MPoint o) { AlphaMask(t, g, *m, o, f); };
    MKernelTable<decltype(member), MRect, const MAlphaMask*, MPoint>::Call(op, target, color, r, &mask,
                                                                           offset);
}
