/*
 * Dispatches the tiled blit by colour op, with a white functor colour that carries the constant
 * alpha.
 */
#include "graphics/kernels/MPatBltKernel.h"

#include "graphics/kernels/MKernelTable.h"

void MColorOpKernel::PatBlt(MColorOp op, MBitmap& target, MRect r, const MBitmap& source, MRect tile,
                            uint8_t alpha, int32_t ox, int32_t oy)
{
    // The lambda puts the functor ahead of the origin, matching the template's parameter order.
    constexpr auto member = [](MBitmap& t, auto f, MRect g, const MBitmap* s, MRect tl, int32_t x,
                               int32_t y) { PatBlt(t, g, *s, tl, f, x, y); };
    MKernelTable<decltype(member), MRect, const MBitmap*, MRect, int32_t, int32_t>::Call(
        op, target, MColor(255, 255, 255, alpha), r, &source, tile, ox, oy);
}
