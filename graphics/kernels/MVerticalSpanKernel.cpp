#include "graphics/kernels/MVerticalSpanKernel.h"

#include "graphics/kernels/MKernelTable.h"

namespace {

struct VerticalSpanFamily {
    template <class Functor>
    static void Run(MBitmap& target, Functor f, int32_t x, int32_t y1, int32_t y2)
    {
        MColorOpKernel::VerticalSpan(target, x, y1, y2, f);
    }
};

} // namespace

void MColorOpKernel::VerticalSpan(MColorOp op, MBitmap& target, int32_t x, int32_t y1, int32_t y2,
                                  MColor color)
{
    MKernelTable<VerticalSpanFamily, int32_t, int32_t, int32_t>::Call(op, target, color, x, y1, y2);
}
