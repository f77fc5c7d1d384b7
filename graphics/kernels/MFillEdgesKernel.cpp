#include "graphics/kernels/MFillEdgesKernel.h"

#include "graphics/kernels/MKernelTable.h"

namespace {

struct FillEdgesFamily {
    template <class Functor>
    static void Run(MBitmap& target, Functor f, MList<MPolygonEdge>* edges)
    {
        MColorOpKernel::FillEdges(target, *edges, f);
    }
};

} // namespace

void MColorOpKernel::FillEdges(MColorOp op, MBitmap& target, MList<MPolygonEdge>& edges, MColor color)
{
    MKernelTable<FillEdgesFamily, MList<MPolygonEdge>*>::Call(op, target, color, &edges);
}
