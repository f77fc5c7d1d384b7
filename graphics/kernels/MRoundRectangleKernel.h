#pragma once

#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOp.h"
#include "graphics/kernels/MRoundShapeRaster.h"

#include <algorithm>

namespace MColorOpKernel {

// The one-pixel outline of the rectangle with rounded corners: the straight
// edges at 255 from one corner centre to the other, then the octant walk
// around the four corner centres. The corner radius is the radius asked for,
// raised to 0 and cut to half the shorter side; with corner radius 0 the
// border's four corner pixels are handed over twice. An inverted rectangle
// draws nothing.
template <class Target, class Functor>
void RoundRectangle(Target& target, MRect rect, int32_t radius, Functor f)
{
    const MRect clip = target.GetClipRect();
    if (rect.x2 < rect.x1 || rect.y2 < rect.y1)
        return;
    const MRoundShape::RoundCorners corners(rect, radius);
    const MRoundShape::ArcCentres& c = corners.centres;
    for (const int32_t y : {rect.y1, rect.y2})
        if (clip.ContainsY(y))
            MRoundShape::ApplyFullRun(target, f, y, std::max<int64_t>(c.left, clip.x1),
                                      std::min<int64_t>(c.right - 1, clip.x2));
    for (const int32_t x : {rect.x1, rect.x2})
        if (clip.ContainsX(x))
            for (int64_t y = std::max<int64_t>(c.top, clip.y1); y <= std::min<int64_t>(c.bottom - 1, clip.y2);
                 ++y)
                f.ApplyCoverage(target, x, int32_t(y), 255);
    // The edges' far ends, in the place of a circle's axis pixels.
    MRoundShape::ApplyIfInside(target, f, clip, c.right, rect.y2, 255);
    MRoundShape::ApplyIfInside(target, f, clip, c.right, rect.y1, 255);
    MRoundShape::ApplyIfInside(target, f, clip, rect.x2, c.bottom, 255);
    MRoundShape::ApplyIfInside(target, f, clip, rect.x1, c.bottom, 255);
    if (corners.r > 0)
        MRoundShape::WalkArcs(target, f, clip, c, corners.r * corners.r);
}

void RoundRectangle(MColorOp op, MBitmap& target, MRect rect, int32_t radius, MColor color);

} // namespace MColorOpKernel
