/*
 * Draws a rounded rectangle's outline by passing rect and radius through MKernelTable to
 * RoundRectangleFamily::Run, which calls the templated RoundRectangle.
 */
#include "graphics/kernels/MRoundRectangleKernel.h"

#include "graphics/kernels/MKernelTable.h"

namespace {

struct RoundRectangleFamily {
    template <class Functor>
    static void Run(MBitmap& target, Functor f, MRect rect, int32_t radius)
    {
        MColorOpKernel::RoundRectangle(target, rect, radius, f);
    }
};

} // namespace

void MColorOpKernel::RoundRectangle(MColorOp op, MBitmap& target, MRect rect, int32_t radius, MColor color)
{
    // The radius goes on unclamped; RoundCorners limits it.
    MKernelTable<RoundRectangleFamily, MRect, int32_t>::Call(op, target, color, rect, radius);
}
