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

// Stable by x: an edge that joins on this row stays behind an older one at
// the same x. The list is nearly sorted from row to row.
inline void SortActiveEdges(std::vector<MPolygonEdge>& active)
{
    for (size_t i = 1; i < active.size(); ++i) {
        if (active[i - 1].x <= active[i].x)
            continue;
        const MPolygonEdge e = active[i];
        size_t j = i;
        for (; j > 0 && active[j - 1].x > e.x; --j)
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
    std::vector<MPolygonEdge> active;
    int32_t y = edges.GetItem(0).yTop;
    int32_t next = 0;
    while (next < count && edges.GetItem(next).yTop == y)
        active.push_back(edges.GetItem(next++));
    while (!active.empty()) {
        if (y > clip.y2)
            break;
        if (y >= clip.y1) {
            int64_t run = clip.x1;
            const size_t n = active.size();
            size_t i = 0;
            while (i < n) {
                const int64_t ceil = active[i].GetCeilX();
                run = run > ceil ? run : ceil;
                if (run > clip.x2)
                    break;
                int32_t w = active[i].GetCrossingWeight(y);
                ++i;
                for (; i < n; ++i) {
                    w += active[i].GetCrossingWeight(y);
                    if (w == 0)
                        break;
                }
                // Edges that are no closed outline close at the last one.
                const int64_t floor = active[i < n ? i : n - 1].GetFloorX();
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
        if (int64_t(clip.y1) - y > Detail::edgeRowJump) {
            to = clip.y1;
            int64_t reach = y;
            for (const MPolygonEdge& e : active)
                reach = e.yBottom > reach ? e.yBottom : reach;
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
        for (const MPolygonEdge& e : active)
            if (y <= e.yBottom) {
                active[kept] = e;
                active[kept++].x = e.ComputeX(y);
            }
        active.resize(kept);
        for (; next < count && edges.GetItem(next).yTop <= y; ++next) {
            MPolygonEdge e = edges.GetItem(next);
            if (e.yBottom < y)
                continue;
            e.x = e.ComputeX(y);
            active.push_back(e);
        }
        Detail::SortActiveEdges(active);
    }
}

void FillEdges(MColorOp op, MBitmap& target, MList<MPolygonEdge>& edges, MColor color);

} // namespace MColorOpKernel
