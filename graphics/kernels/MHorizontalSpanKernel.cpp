/*
 * Dispatches one clamped horizontal span by colour op; the lambda's a, b and c are x1, y and x2,
 * in that order.
 */
#include "graphics/kernels/MHorizontalSpanKernel.h"

#include "graphics/kernels/MKernelTable.h"

void MColorOpKernel::HorizontalSpan(MColorOp op, MBitmap& target, int32_t x1, int32_t y, int32_t x2,
                                    MColor color)
{
    constexpr auto member
        = [](MBitmap& t, auto f, int32_t a, int32_t b, int32_t c) { HorizontalSpan(t, a, b, c, f); };
    // An op outside 1 to 16 draws nothing.
    MKernelTable<decltype(member), int32_t, int32_t, int32_t>::Call(op, target, color, x1, y, x2);
}
