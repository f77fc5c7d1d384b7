#pragma once

#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOp.h"
#include "graphics/kernels/MLineKernel.h"

namespace MColorOpKernel {

// The line from the target's current point to point, unless they are equal;
// point then becomes current, whether or not anything was drawn.
template <class Target, class Functor>
void PolyLineAddPoint(Target& target, const MPoint& point, Functor f)
{
    const MPoint current = target.GetCurrentPoint();
    if (current == point)
        return;
    Line(target, current.x, current.y, point.x, point.y, f);
    target.SetCurrentPoint(point);
}

// The line from the target's current double point to point, unless the two
// are closer than the comparison tolerance in both coordinates; point then
// becomes current, whether or not anything was drawn.
template <class Target, class Functor>
void PolyLineAddPoint(Target& target, const MPointDouble& point, Functor f)
{
    const MPointDouble current = target.GetCurrentPointDouble();
    if (!(current != point))
        return;
    Line(target, current, point, f);
    target.SetCurrentPoint(point);
}

void PolyLineAddPoint(MColorOp op, MBitmap& target, const MPoint& point, MColor color);
void PolyLineAddPoint(MColorOp op, MBitmap& target, const MPointDouble& point, MColor color);

} // namespace MColorOpKernel
