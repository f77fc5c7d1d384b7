#include "graphics/kernels/MRectangleKernel.h"

#include "graphics/kernels/MKernelTable.h"

namespace {

struct RectangleFamily {
    template <class Functor>
    static void Run(MBitmap& target, Functor f, const MRect& r)
    {
        MColorOpKernel::Rectangle(target, r, f);
    }
};

} // namespace

void MColorOpKernel::Rectangle(MColorOp op, MBitmap& target, const MRect& r, MColor color)
{
    MKernelTable<RectangleFamily, const MRect&>::Call(op, target, color, r);
}
