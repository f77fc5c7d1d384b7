#pragma once

// What the circle and rounded-rectangle kernels share: the octant walk of the
// outlines and the rows of the fills. All positions are carried in 64 bits,
// so corner centres, offsets and products cannot overflow; the float steps
// live in MRoundShapeRaster.cpp, built without fused multiply-adds, because
// their results are defined to the last bit.

#include "foundation/core/MRect.h"
#include "graphics/kernels/MFillRectangleKernel.h"

#include <cstdint>

namespace MRoundShape {

// The largest radius whose square is a 32-bit integer. A larger circle draws
// nothing; a larger corner radius is cut to it.
constexpr int64_t LargestRadius = 46340;

// Step a of the octant walk for the squared radius rr (rr >= a * a): the
// outer offset, one pixel beyond the ideal curve, and its coverage. The inner
// pixel, one nearer, takes 255 minus that coverage.
struct ArcStep {
    int64_t outer;
    uint8_t coverage;
};
ArcStep ArcStepAt(int64_t rr, int64_t a);

// 255 within the radius, 0 from radius + 1 on, linear between.
uint8_t DistanceCoverage(int64_t r, int64_t dx, int64_t dy);
// How far a disc's row at offset dy reaches out from the centre column: the
// root rounded half up, with the square formed in double; -1 when the row
// has no pixels (radius 0).
int64_t DiscHalfWidth(int64_t rr, int64_t dy);
// The same for a rounded corner, all in single precision and rounded up from
// 0.99.
int64_t CornerHalfWidth(int64_t rr, int64_t dy);

inline bool IsInside(const MRect& clip, int64_t x, int64_t y)
{
    return clip.x1 <= x && x <= clip.x2 && clip.y1 <= y && y <= clip.y2;
}

// One pixel, when it lies inside the clip rectangle.
template <class Target, class Functor>
void ApplyIfInside(Target& target, const Functor& f, const MRect& clip, int64_t x, int64_t y,
                   uint8_t coverage)
{
    if (IsInside(clip, x, y))
        f.ApplyCoverage(target, int32_t(x), int32_t(y), coverage);
}

// Pixels first to last of row y at coverage 255, left to right, already
// clipped; the rectangle fill hands them to the functor's run form.
template <class Target, class Functor>
void ApplyFullRun(Target& target, const Functor& f, int64_t y, int64_t first, int64_t last)
{
    if (first <= last)
        MColorOpKernel::FillRectangle(target, MRect(int32_t(first), int32_t(y), int32_t(last), int32_t(y)),
                                      f);
}

// The centres of the four arcs: a circle has its one centre in all four, a
// rounded rectangle its corner centres.
struct ArcCentres {
    int64_t left;
    int64_t right;
    int64_t top;
    int64_t bottom;
};

// The outline walk along one octant for the squared radius rr >= 1, each
// result mirrored into all eight octants (both halves of the four arcs):
// per step the outer pixels, then the inner ones, then the closing step at
// the diagonals. Every pixel is tested against the clip rectangle.
template <class Target, class Functor>
void WalkArcs(Target& target, const Functor& f, const MRect& clip, const ArcCentres& c, int64_t rr)
{
    const auto four = [&](int64_t p, int64_t q, uint8_t coverage) {
        ApplyIfInside(target, f, clip, c.right + p, c.bottom + q, coverage);
        ApplyIfInside(target, f, clip, c.right + p, c.top - q, coverage);
        ApplyIfInside(target, f, clip, c.left - p, c.bottom + q, coverage);
        ApplyIfInside(target, f, clip, c.left - p, c.top - q, coverage);
    };
    // The four images of (p, q), then the four of its mirror across the diagonal.
    const auto eight = [&](int64_t p, int64_t q, uint8_t coverage) {
        four(p, q, coverage);
        ApplyIfInside(target, f, clip, c.right + q, c.bottom + p, coverage);
        ApplyIfInside(target, f, clip, c.right + q, c.top - p, coverage);
        ApplyIfInside(target, f, clip, c.left - q, c.bottom + p, coverage);
        ApplyIfInside(target, f, clip, c.left - q, c.top - p, coverage);
    };

    int64_t a = 1;
    ArcStep step = ArcStepAt(rr, a);
    while (step.outer > a + 1) {
        eight(a, step.outer, step.coverage);
        eight(a, step.outer - 1, uint8_t(255 - step.coverage));
        step = ArcStepAt(rr, ++a);
    }
    // The closing step draws the pixels on or beside the diagonals once; a
    // pixel on a diagonal is its own mirror image.
    if (step.outer == a + 1) {
        eight(a, step.outer, step.coverage);
        four(a, a, uint8_t(255 - step.coverage));
    } else {
        four(a, step.outer, step.coverage);
    }
}

// Offsets first to last (clipped) of the fill row y, which lies dy rows from
// the centre row, counted from column cx, for the radius r. A cap row takes
// the distance coverage at every pixel; a body row only at an end marked
// round, 255 elsewhere. A single pixel round at either end is drawn once.
template <class Target, class Functor>
void FillRowPart(Target& target, const Functor& f, int64_t cx, int64_t y, int64_t first, int64_t last,
                 int64_t dy, int64_t r, bool cap, bool roundFirst, bool roundLast)
{
    if (first > last)
        return;
    if (cap) {
        for (int64_t dx = first; dx <= last; ++dx)
            f.ApplyCoverage(target, int32_t(cx + dx), int32_t(y), DistanceCoverage(r, dx, dy));
        return;
    }
    int64_t innerFirst = first, innerLast = last;
    if (roundFirst)
        f.ApplyCoverage(target, int32_t(cx + innerFirst++), int32_t(y), DistanceCoverage(r, first, dy));
    const bool roundEnd = roundLast && innerLast >= innerFirst;
    if (roundEnd)
        --innerLast;
    ApplyFullRun(target, f, y, cx + innerFirst, cx + innerLast);
    if (roundEnd)
        f.ApplyCoverage(target, int32_t(cx + last), int32_t(y), DistanceCoverage(r, last, dy));
}

// The corner radius and centres of a rounded rectangle that is not inverted:
// the radius asked for, raised to 0, cut to half the shorter side and to
// LargestRadius.
struct RoundCorners {
    RoundCorners(const MRect& rect, int32_t radius);
    int64_t r;
    ArcCentres centres;
};

} // namespace MRoundShape
