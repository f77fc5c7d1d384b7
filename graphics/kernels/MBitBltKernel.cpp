#include "graphics/kernels/MBitBltKernel.h"

#include "graphics/kernels/MKernelTable.h"

namespace {

struct BitBltFamily {
    template <class Functor>
    static void Run(MBitmap& target, Functor f, MRect r, const MBitmap* source, MPoint sourcePoint)
    {
        MColorOpKernel::BitBlt(target, r, *source, sourcePoint, f);
    }
};

} // namespace

void MColorOpKernel::BitBlt(MColorOp op, MBitmap& target, MRect r, const MBitmap& source, MPoint sourcePoint,
                            uint8_t alpha)
{
    MKernelTable<BitBltFamily, MRect, const MBitmap*, MPoint>::Call(op, target, MColor(255, 255, 255, alpha),
                                                                    r, &source, sourcePoint);
}
