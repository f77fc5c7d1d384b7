#include "graphics/kernels/MAlphaMaskKernel.h"

#include "graphics/kernels/MKernelTable.h"

namespace {

struct AlphaMaskFamily {
    template <class Functor>
    static void Run(MBitmap& target, Functor f, MRect r, const MAlphaMask* mask, MPoint offset)
    {
        MColorOpKernel::AlphaMask(target, r, *mask, offset, f);
    }
};

} // namespace

void MColorOpKernel::AlphaMask(MColorOp op, MBitmap& target, MRect r, const MAlphaMask& mask, MPoint offset,
                               MColor color)
{
    MKernelTable<AlphaMaskFamily, MRect, const MAlphaMask*, MPoint>::Call(op, target, color, r, &mask,
                                                                          offset);
}
