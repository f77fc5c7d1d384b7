/*
 * Runs the edge filler through the sixteen-entry colour-op table; the edge list is left sorted by
 * top row.
 */
#include "graphics/kernels/MFillEdgesKernel.h"

#include "graphics/kernels/MKernelTable.h"

void MColorOpKernel::FillEdges(MColorOp op, MBitmap& target, MList<MPolygonEdge>& edges, MColor color)
{
    constexpr auto member = [](MBitmap& t, auto f, MList<MPolygonEdge>* e) { FillEdges(t, *e, f); };
    MKernelTable<decltype(member), MList<MPolygonEdge>*>::Call(op, target, color, &edges);
}
