#include "graphics/kernels/MFillTriangleKernel.h"

#include "graphics/kernels/MKernelTable.h"

namespace {

struct FillTriangleFamily {
    template <class Functor>
    static void Run(MBitmap& target, Functor f, const std::array<MPoint, 3>* vertices)
    {
        MColorOpKernel::FillTriangle(target, *vertices, f);
    }
};

} // namespace

void MColorOpKernel::FillTriangle(MColorOp op, MBitmap& target, const std::array<MPoint, 3>& vertices,
                                  MColor color)
{
    MKernelTable<FillTriangleFamily, const std::array<MPoint, 3>*>::Call(op, target, color, &vertices);
}
