#include "graphics/kernels/MKernelTable.h"
#include "graphics/kernels/MStretchBltKernel.h"

namespace {

struct StretchBltHFamily {
    template <class Functor>
    static void Run(MBitmap& target, Functor f, MRect d, const MBitmap* source, MRect s)
    {
        MColorOpKernel::StretchBltH(target, d, *source, s, f);
    }
};

} // namespace

void MColorOpKernel::StretchBltH(MColorOp op, MBitmap& target, MRect d, const MBitmap& source, MRect s,
                                 uint8_t alpha)
{
    MKernelTable<StretchBltHFamily, MRect, const MBitmap*, MRect>::Call(
        op, target, MColor(255, 255, 255, alpha), d, &source, s);
}
