#pragma once

#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOp.h"
#include "graphics/color/MPixelFunctors.h"
#include "graphics/kernels/MRoundShapeRaster.h"

#include <algorithm>

namespace MColorOpKernel {

// The disc of the radius around the centre pixel with an anti-aliased rim,
// row by row from the top, each row left to right, every pixel once. The
// last visible row, and the first when it lies above the centre row, are cap
// rows (distance coverage throughout); the others are body rows (distance
// coverage at their two visible ends, 255 between). A radius of 0 or less,
// or beyond 46340, draws nothing.
template <class Target, class Functor>
void FillCircle(Target& target, const MPoint& centre, int32_t radius, Functor f)
{
    const MRect clip = target.GetClipRect();
    const int64_t r = radius, cx = centre.x, cy = centre.y;
    if (r <= 0 || r > MRoundShape::LargestRadius)
        return;
    if (cx - r > clip.x2 || cx + r < clip.x1 || cy - r > clip.y2 || cy + r < clip.y1)
        return;
    const int64_t first = std::max<int64_t>(-r, clip.y1 - cy), last = std::min<int64_t>(r, clip.y2 - cy);
    for (int64_t dy = first; dy <= last; ++dy) {
        const bool cap = dy == last || (dy == first && first < 0);
        const int64_t h = MRoundShape::DiscHalfWidth(r * r, dy);
        MRoundShape::FillRowPart(target, f, cx, cy + dy, std::max<int64_t>(-h, clip.x1 - cx),
                                 std::min<int64_t>(h, clip.x2 - cx), dy, r, cap, true, true);
    }
}

void FillCircle(MColorOp op, MBitmap& target, const MPoint& centre, int32_t radius, MColor color);

// Discs drawn into coverage masks, within the mask's clip rectangle.
extern template void FillCircle<MAlphaMask, MAlphaMaskFunctor>(MAlphaMask&, const MPoint&, int32_t,
                                                               MAlphaMaskFunctor);

} // namespace MColorOpKernel
