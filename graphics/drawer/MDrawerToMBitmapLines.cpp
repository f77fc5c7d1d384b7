/*
 * Draws lines, poly-lines, triangles, polygons and area graphs into the drawer's target, each
 * through the kernel family that the colour operation selects. Incremental poly-lines share one
 * counter with PolyLineEnd: the first point after a reset only sets the bitmap's current point,
 * and later points go to the add-point kernel. The graph painters build a closed outline from
 * their point lists and fill it through FillPolygon inside MDrawingBoundary.
 */
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "graphics/drawer/MDrawingBoundary.h"
#include "graphics/kernels/MFillPolygonKernel.h"
#include "graphics/kernels/MFillTriangleKernel.h"
#include "graphics/kernels/MLineKernel.h"
#include "graphics/kernels/MPolyLineAddPointKernel.h"
#include "graphics/kernels/MPolyLineKernel.h"

#include <array>
#include <climits>

namespace {

// The poly-line protocol shared by both point kinds.
template <class Point>
void AddPolyLinePoint(MBitmap& target, int32_t& count, const Point& point, const MLineStyle& style)
{
    // A count of zero, as PolyLineEnd leaves it, starts a new line: the point becomes the start
    // and nothing is drawn.
    if (count <= 0)
        target.SetCurrentPoint(point);
    else
        MColorOpKernel::PolyLineAddPoint(style.op, target, point, style.color);
    // The count saturates instead of wrapping, so a very long line never turns back to zero and
    // restarts.
    if (count < INT32_MAX)
        ++count;
}

} // namespace

void MDrawerToMBitmap::PolyLineAddPoint(const MPoint& point, const MLineStyle& style)
{
    AddPolyLinePoint(Target(), polyLineCount_, point, style);
}

void MDrawerToMBitmap::PolyLineAddPoint(const MPointDouble& point, const MLineStyle& style)
{
    AddPolyLinePoint(Target(), polyLineCount_, point, style);
}

void MDrawerToMBitmap::Line(const MPoint& from, const MPoint& to, const MLineStyle& style)
{
    MColorOpKernel::Line(style.op, Target(), from.x, from.y, to.x, to.y, style.color);
}

void MDrawerToMBitmap::Line(const MPointDouble& from, const MPointDouble& to, const MLineStyle& style)
{
    MColorOpKernel::Line(style.op, Target(), from, to, style.color);
}

void MDrawerToMBitmap::FillTriangle(MPoint a, MPoint b, MPoint c, MColor color, MColorOp op)
{
    MDrawingBoundary("MDrawerToMBitmap::FillTriangle", [&] {
        const std::array<MPoint, 3> vertices {a, b, c};
        MColorOpKernel::FillTriangle(op, Target(), vertices, color);
    });
}

void MDrawerToMBitmap::PolyLine(const MList<MPoint>& points, const MLineStyle& style, const MPoint& offset)
{
    MColorOpKernel::PolyLine(style.op, Target(), points, offset, style.color);
}

void MDrawerToMBitmap::PolyLine(const MList<MPointDouble>& points, const MLineStyle& style,
                                const MPoint& offset)
{
    MColorOpKernel::PolyLine(style.op, Target(), points, offset, style.color);
}

void MDrawerToMBitmap::FillPolygon(const MList<MPoint>& points, MColor color, MColorOp op,
                                   const MPoint& offset)
{
    MColorOpKernel::FillPolygon(op, Target(), points, offset, color);
}

void MDrawerToMBitmap::FillPolygon(const MList<MPointDouble>& points, MColor color, MColorOp op,
                                   const MPoint& offset)
{
    MColorOpKernel::FillPolygon(op, Target(), points, offset, color);
}

void MDrawerToMBitmap::PaintHorizontalPolyLine(const MList<MPointDouble>& points, const MLineStyle& style,
                                               const MPoint& offset)
{
    // The horizontal variant draws as an ordinary poly-line here.
    PolyLine(points, style, offset);
}

void MDrawerToMBitmap::PaintHorizontalGraph(const MList<MPointDouble>& points, int32_t baseline, MColor color,
                                            MColorOp op, const MPoint& offset)
{
    MDrawingBoundary("MDrawerToMBitmap::PaintHorizontalGraph", [&] {
        // With fewer than two points there is no area between the line and the baseline.
        if (points.GetCount() < 2)
            return;
        MList<MPointDouble> outline(points);
        // Closing down to the baseline: points (0,5) and (10,8) with baseline 20 become (0,5),
        // (10,8), (10,20), (0,20).
        outline.Add(MPointDouble(points.GetLastItem().x, baseline));
        outline.Add(MPointDouble(points.GetItem(0).x, baseline));
        FillPolygon(outline, color, op, offset);
    });
}

void MDrawerToMBitmap::PaintHorizontalGraph(const MList<MPointDouble>& upper,
                                            const MList<MPointDouble>& lower, MColor color, MColorOp op,
                                            const MPoint& offset)
{
    MDrawingBoundary("MDrawerToMBitmap::PaintHorizontalGraph", [&] {
        // Only upper needs two points; an empty lower leaves the outline as upper alone.
        if (upper.GetCount() < 2)
            return;
        MList<MPointDouble> outline(upper);
        // lower is appended last to first, so the outline walks along upper and returns along
        // lower as one ring.
        for (int32_t i = lower.GetCount() - 1; i >= 0; --i)
            outline.Add(lower.GetItem(i));
        FillPolygon(outline, color, op, offset);
    });
}
