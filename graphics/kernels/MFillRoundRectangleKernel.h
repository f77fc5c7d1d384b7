#pragma once

#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOp.h"
#include "graphics/kernels/MFillRectangleKernel.h"
#include "graphics/kernels/MRoundShapeRaster.h"

#include <algorithm>

namespace MColorOpKernel {

// The rectangle with rounded, anti-aliased corners, every pixel once: the
// bands between the corners at 255 (top, bottom, then the full-width middle),
// then the corner rows from the top. The corner radius is the radius asked
// for, raised to 0 and cut to half the shorter side; with corner radius 0 the
// plain rectangle is filled. An inverted rectangle draws nothing.
template <class Target, class Functor>
void FillRoundRectangle(Target& target, MRect rect, int32_t radius, Functor f)
{
    const MRect clip = target.GetClipRect();
    if (rect.x2 < rect.x1 || rect.y2 < rect.y1)
        return;
    const MRoundShape::RoundCorners corners(rect, radius);
    const int64_t r = corners.r;
    const MRoundShape::ArcCentres& c = corners.centres;
    if (r == 0) {
        FillRectangle(target, rect, f);
        return;
    }
    // With r >= 1 every band bound lies within the rectangle.
    FillRectangle(target, MRect(int32_t(c.left), rect.y1, int32_t(c.right - 1), int32_t(rect.y1 + r - 1)), f);
    FillRectangle(target, MRect(int32_t(c.left), int32_t(rect.y2 - r), int32_t(c.right - 1), rect.y2), f);
    FillRectangle(target, MRect(rect.x1, int32_t(c.top), rect.x2, int32_t(c.bottom - 1)), f);
    // Rows above the top centre row hold the top corners; the bottom centre
    // row and those below it the bottom corners. Only the caps, the outermost
    // pixel of each side and nothing the clip decides are round.
    for (int64_t dy = -r; dy <= r; ++dy) {
        const int64_t y = dy < 0 ? c.top + dy : c.bottom + dy;
        if (y < clip.y1 || y > clip.y2)
            continue;
        const int64_t h = MRoundShape::CornerHalfWidth(r * r, dy);
        const bool cap = dy == -r || dy == r;
        const int64_t leftFirst = std::max<int64_t>(-h, clip.x1 - c.left);
        MRoundShape::FillRowPart(target, f, c.left, y, leftFirst, std::min<int64_t>(-1, clip.x2 - c.left), dy,
                                 r, cap, leftFirst == -h, false);
        const int64_t rightLast = std::min<int64_t>(h, clip.x2 - c.right);
        MRoundShape::FillRowPart(target, f, c.right, y, std::max<int64_t>(0, clip.x1 - c.right), rightLast,
                                 dy, r, cap, false, rightLast == h);
    }
}

void FillRoundRectangle(MColorOp op, MBitmap& target, MRect rect, int32_t radius, MColor color);

} // namespace MColorOpKernel
