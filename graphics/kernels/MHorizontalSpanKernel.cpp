#include "graphics/kernels/MHorizontalSpanKernel.h"

#include "graphics/kernels/MKernelTable.h"

namespace {

struct HorizontalSpanFamily {
    template <class Functor>
    static void Run(MBitmap& target, Functor f, int32_t x1, int32_t y, int32_t x2)
    {
        MColorOpKernel::HorizontalSpan(target, x1, y, x2, f);
    }
};

} // namespace

void MColorOpKernel::HorizontalSpan(MColorOp op, MBitmap& target, int32_t x1, int32_t y, int32_t x2,
                                    MColor color)
{
    MKernelTable<HorizontalSpanFamily, int32_t, int32_t, int32_t>::Call(op, target, color, x1, y, x2);
}
