#include "graphics/kernels/MPatBltKernel.h"

#include "graphics/kernels/MKernelTable.h"

namespace {

struct PatBltFamily {
    template <class Functor>
    static void Run(MBitmap& target, Functor f, MRect r, const MBitmap* source, MRect tile, int32_t ox,
                    int32_t oy)
    {
        MColorOpKernel::PatBlt(target, r, *source, tile, f, ox, oy);
    }
};

} // namespace

void MColorOpKernel::PatBlt(MColorOp op, MBitmap& target, MRect r, const MBitmap& source, MRect tile,
                            uint8_t alpha, int32_t ox, int32_t oy)
{
    MKernelTable<PatBltFamily, MRect, const MBitmap*, MRect, int32_t, int32_t>::Call(
        op, target, MColor(255, 255, 255, alpha), r, &source, tile, ox, oy);
}
