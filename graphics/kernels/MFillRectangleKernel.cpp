#include "graphics/kernels/MFillRectangleKernel.h"

#include "graphics/kernels/MKernelTable.h"

namespace {

struct FillRectangleFamily {
    template <class Functor>
    static void Run(MBitmap& target, Functor f, MRect r)
    {
        MColorOpKernel::FillRectangle(target, r, f);
    }
};

} // namespace

void MColorOpKernel::FillRectangle(MColorOp op, MBitmap& target, MRect r, MColor color)
{
    MKernelTable<FillRectangleFamily, MRect>::Call(op, target, color, r);
}
