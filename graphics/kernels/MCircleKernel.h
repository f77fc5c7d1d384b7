#pragma once

#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOp.h"
#include "graphics/kernels/MRoundShapeRaster.h"

namespace MColorOpKernel {

// The anti-aliased one-pixel outline of the circle of the radius around the
// centre pixel: the four axis pixels at 255, then the octant walk. A negative
// radius draws as its magnitude when its square lies inside the clip
// rectangle (the axis pixels in mirrored order); a radius beyond 46340 draws
// nothing. Radius 0 hands the centre over four times.
template <class Target, class Functor>
void Circle(Target& target, const MPoint& centre, int32_t radius, Functor f)
{
    const MRect clip = target.GetClipRect();
    const int64_t r = radius, cx = centre.x, cy = centre.y;
    if (r > MRoundShape::LargestRadius || r < -MRoundShape::LargestRadius)
        return;
    if (cx - r > clip.x2 || cx + r < clip.x1 || cy - r > clip.y2 || cy + r < clip.y1)
        return;
    MRoundShape::ApplyIfInside(target, f, clip, cx, cy + r, 255);
    MRoundShape::ApplyIfInside(target, f, clip, cx, cy - r, 255);
    MRoundShape::ApplyIfInside(target, f, clip, cx + r, cy, 255);
    MRoundShape::ApplyIfInside(target, f, clip, cx - r, cy, 255);
    if (r != 0)
        MRoundShape::WalkArcs(target, f, clip, {cx, cx, cy, cy}, r * r);
}

void Circle(MColorOp op, MBitmap& target, const MPoint& centre, int32_t radius, MColor color);

} // namespace MColorOpKernel
