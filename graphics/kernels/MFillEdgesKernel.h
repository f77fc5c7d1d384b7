#pragma once

#include "foundation/containers/MList.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOp.h"
#include "graphics/kernels/MHorizontalSpanKernel.h"
#include "graphics/kernels/MPolygonEdge.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace MColorOpKernel {

namespace Detail {

// An active edge whose x steps from row to row by additions alone: x is
// xTop + (xBottom - xTop) t / (yBottom - yTop) in 16.16, truncated toward
// zero, t rows below the top, kept as a floored quotient and remainder of
// the numerator. Gives exactly MPolygonEdge::ComputeX on every row.
struct SteppedEdge {
    MPolygonEdge edge;
    int64_t quotient = 0;
    int64_t remainder = 0;
    int64_t stepQuotient = 0;
    int64_t stepRemainder = 0;
    int64_t height = 0;

    void Start(int32_t y)
    {
        height = int64_t(edge.yBottom) - edge.yTop;
        if (height <= 0) {
            // Not stepped: an edge of one row or a malformed one.
            stepQuotient = stepRemainder = 0;
            quotient = edge.ComputeX(y) - int64_t(edge.xTop) * 65536;
            remainder = 0;
            return;
        }
        const int64_t step = (int64_t(edge.xBottom) - edge.xTop) * 65536;
        FloorDivide(step, stepQuotient, stepRemainder);
        const __int128 n = __int128(step) * (int64_t(y) - edge.yTop);
        __int128 q = n / height, r = n % height;
        if (r < 0)
            --q, r += height;
        quotient = int64_t(q);
        remainder = int64_t(r);
        Update();
    }
    void Next()
    {
        quotient += stepQuotient;
        remainder += stepRemainder;
        // Without a branch: the carry is taken on about every other row.
        const int64_t carry = remainder >= height && height > 0 ? 1 : 0;
        remainder -= carry * height;
        quotient += carry;
        Update();
    }
    void Update()
    {
        const int64_t truncated = quotient < 0 && remainder != 0 ? quotient + 1 : quotient;
        edge.x = int64_t(edge.xTop) * 65536 + truncated;
    }
    void FloorDivide(int64_t n, int64_t& q, int64_t& r) const
    {
        q = n / height;
        r = n % height;
        if (r < 0)
            --q, r += height;
    }
};

// Stable by x: an edge that joins on this row stays behind an older one at
// the same x. The list is nearly sorted from row to row.
inline void SortActiveEdges(std::vector<SteppedEdge>& active)
{
    for (size_t i = 1; i < active.size(); ++i) {
        if (active[i - 1].edge.x <= active[i].edge.x)
            continue;
        const SteppedEdge e = active[i];
        size_t j = i;
        for (; j > 0 && active[j - 1].edge.x > e.edge.x; --j)
            active[j] = active[j - 1];
        active[j] = e;
    }
}

// Rows above the clip paint nothing; farther away than this they are
// skipped in one jump instead of row by row.
constexpr int64_t edgeRowJump = 65536;

} // namespace Detail

// Fills the closed outlines of the non-horizontal edges (each with x at its
// top row) row by row under the non-zero winding rule, boundary included, at
// coverage 255 inside the clip rectangle. A span covers the columns from the
// ceiling of its opening edge to the floor of its closing edge and paints at
// least one pixel, so slivers stay connected. The call ends at the first row
// without an active edge. The list is left sorted by top row.
template <class Target, class Functor>
void FillEdges(Target& target, MList<MPolygonEdge>& edges, Functor f)
{
    const int32_t count = edges.GetCount();
    if (count == 0)
        return;
    // Stable, so edges equal in every key keep the order they were given in.
    std::stable_sort(edges.GetAt(0), edges.GetAt(count), [](const MPolygonEdge& a, const MPolygonEdge& b) {
        return MPolygonEdge::CompareTop(a, b) < 0;
    });
    const MRect clip = target.GetClipRect();
    std::vector<Detail::SteppedEdge> active;
    int32_t y = edges.GetItem(0).yTop;
    int32_t next = 0;
    for (; next < count && edges.GetItem(next).yTop == y; ++next) {
        active.push_back({edges.GetItem(next)});
        active.back().Start(y);
    }
    while (!active.empty()) {
        if (y > clip.y2)
            break;
        if (y >= clip.y1) {
            int64_t run = clip.x1;
            const size_t n = active.size();
            size_t i = 0;
            while (i < n) {
                const int64_t ceil = active[i].edge.GetCeilX();
                run = run > ceil ? run : ceil;
                if (run > clip.x2)
                    break;
                int32_t w = active[i].edge.GetCrossingWeight(y);
                ++i;
                for (; i < n; ++i) {
                    w += active[i].edge.GetCrossingWeight(y);
                    if (w == 0)
                        break;
                }
                // Edges that are no closed outline close at the last one.
                const int64_t floor = active[i < n ? i : n - 1].edge.GetFloorX();
                ++i;
                if (floor >= clip.x1) {
                    const int64_t last = floor < clip.x2 ? floor : clip.x2;
                    const int64_t end = last > run ? last : run;
                    HorizontalSpan(target, int32_t(run), y, int32_t(end), f);
                    run = end + 1;
                }
            }
        }
        // The next row: far above the clip, straight to its top row, unless a
        // row on the way has no edge, where the fill would end.
        int32_t to = y + 1;
        const bool jump = int64_t(clip.y1) - y > Detail::edgeRowJump;
        if (jump) {
            to = clip.y1;
            int64_t reach = y;
            for (const Detail::SteppedEdge& e : active)
                reach = e.edge.yBottom > reach ? e.edge.yBottom : reach;
            for (int32_t k = next; k < count && edges.GetItem(k).yTop <= to; ++k) {
                if (edges.GetItem(k).yTop > reach + 1)
                    return;
                reach = edges.GetItem(k).yBottom > reach ? edges.GetItem(k).yBottom : reach;
            }
            if (reach < to)
                return;
        }
        y = to;
        size_t kept = 0;
        for (size_t k = 0; k < active.size(); ++k) {
            if (y > active[k].edge.yBottom)
                continue;
            if (kept != k)
                active[kept] = active[k];
            if (jump)
                active[kept].Start(y);
            else
                active[kept].Next();
            ++kept;
        }
        active.resize(kept);
        for (; next < count && edges.GetItem(next).yTop <= y; ++next) {
            if (edges.GetItem(next).yBottom < y)
                continue;
            active.push_back({edges.GetItem(next)});
            active.back().Start(y);
        }
        Detail::SortActiveEdges(active);
    }
}

void FillEdges(MColorOp op, MBitmap& target, MList<MPolygonEdge>& edges, MColor color);

} // namespace MColorOpKernel
