/*
 * Dispatches the triangle fill by colour op; the vertex array is passed by address because the
 * table forwards geometry by value.
 */
#include "graphics/kernels/MFillTriangleKernel.h"

#include "graphics/kernels/MKernelTable.h"

void MColorOpKernel::FillTriangle(MColorOp op, MBitmap& target, const std::array<MPoint, 3>& vertices,
                                  MColor color)
{
    constexpr auto member
        = [](MBitmap& t, auto f, const std::array<MPoint, 3>* v) { FillTriangle(t, *v, f); };
    MKernelTable<decltype(member), const std::array<MPoint, 3>*>::Call(op, target, color, &vertices);
}
