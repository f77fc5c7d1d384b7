#pragma once

#include "foundation/containers/MList.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOp.h"
#include "graphics/kernels/MFillEdgesKernel.h"
#include "graphics/kernels/MOffsetVertex.h"

#include <cstdint>

namespace MColorOpKernel {

namespace Detail {

// The closed outline of count vertices (the last joined to the first) as
// edges, horizontal sides left out, filled by FillEdges.
template <class Target, class Vertex, class Functor>
void FillOutline(Target& target, int32_t count, Vertex vertex, Functor f)
{
    if (count <= 0)
        return;
    MList<MPolygonEdge> edges;
    MPoint previous = vertex(count - 1);
    for (int32_t i = 0; i < count; ++i) {
        const MPoint current = vertex(i);
        if (previous.y != current.y) {
            MPolygonEdge e;
            e.Set(previous.x, previous.y, current.x, current.y);
            e.x = e.ComputeX(e.yTop);
            edges.Add(e);
        }
        previous = current;
    }
    FillEdges(target, edges, f);
}

} // namespace Detail

// The filled polygon of the vertices plus the offset under the non-zero
// winding rule; an empty list fills nothing.
template <class Target, class Functor>
void FillPolygon(Target& target, const MList<MPoint>& points, const MPoint& offset, Functor f)
{
    Detail::FillOutline(
        target, points.GetCount(), [&](int32_t i) { return Detail::OffsetVertex(points.GetItem(i), offset); },
        f);
}

// As the integer form; each vertex plus the offset is truncated to whole
// pixels, so the fill is not anti-aliased.
template <class Target, class Functor>
void FillPolygon(Target& target, const MList<MPointDouble>& points, const MPoint& offset, Functor f)
{
    Detail::FillOutline(
        target, points.GetCount(), [&](int32_t i) { return Detail::OffsetVertex(points.GetItem(i), offset); },
        f);
}

void FillPolygon(MColorOp op, MBitmap& target, const MList<MPoint>& points, const MPoint& offset,
                 MColor color);
void FillPolygon(MColorOp op, MBitmap& target, const MList<MPointDouble>& points, const MPoint& offset,
                 MColor color);

} // namespace MColorOpKernel
