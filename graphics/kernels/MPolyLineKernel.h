#pragma once

#include "foundation/containers/MList.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOp.h"
#include "graphics/kernels/MOffsetVertex.h"
#include "graphics/kernels/MPolyLineAddPointKernel.h"

namespace MColorOpKernel {

// An open poly-line through the vertices plus the offset: the first becomes
// the target's current point, every further one is added as a point (a
// repeated vertex draws nothing). The current point ends at the last vertex;
// an empty list draws nothing and leaves it.
template <class Target, class Functor>
void PolyLine(Target& target, const MList<MPoint>& points, const MPoint& offset, Functor f)
{
    const int32_t n = points.GetCount();
    if (n <= 0)
        return;
    target.SetCurrentPoint(Detail::OffsetVertex(points.GetItem(0), offset));
    for (int32_t i = 1; i < n; ++i)
        PolyLineAddPoint(target, Detail::OffsetVertex(points.GetItem(i), offset), f);
}

// As the integer form; the offset is added in double and the fractions stay.
template <class Target, class Functor>
void PolyLine(Target& target, const MList<MPointDouble>& points, const MPoint& offset, Functor f)
{
    const int32_t n = points.GetCount();
    if (n <= 0)
        return;
    target.SetCurrentPoint(points.GetItem(0) + offset);
    for (int32_t i = 1; i < n; ++i)
        PolyLineAddPoint(target, points.GetItem(i) + offset, f);
}

void PolyLine(MColorOp op, MBitmap& target, const MList<MPoint>& points, const MPoint& offset, MColor color);
void PolyLine(MColorOp op, MBitmap& target, const MList<MPointDouble>& points, const MPoint& offset,
              MColor color);

} // namespace MColorOpKernel
