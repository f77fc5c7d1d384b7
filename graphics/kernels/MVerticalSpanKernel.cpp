/*
 * Draws one vertical span under a colour operation through MKernelTable.
 */
#include "graphics/kernels/MVerticalSpanKernel.h"

#include "graphics/kernels/MKernelTable.h"

void MColorOpKernel::VerticalSpan(MColorOp op, MBitmap& target, int32_t x, int32_t y1, int32_t y2,
                                  MColor color)
{
    // The lambda reorders arguments into the template's target-first order.
    constexpr auto member
        = [](MBitmap& t, auto f, int32_t a, int32_t b, int32_t c) { VerticalSpan(t, a, b, c, f); };
    MKernelTable<decltype(member), int32_t, int32_t, int32_t>::Call(op, target, color, x, y1, y2);
}
