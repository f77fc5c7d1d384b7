/*
 * Checks the drawer's line and polygon calls against the kernels they forward to, on a 64 x 64
 * bitmap filled with one background colour. Canvas pairs a bitmap with a drawer aimed at it and
 * compares raw pixel bytes, while Blank and List build expected bitmaps and inline point lists.
 * Primitives holds one named call per drawer entry point, so a test can run the same geometry
 * under any operation. The tests cover operations outside 1..16, the poly-line protocol of open
 * state and current point, graph filling, and a sweep of extreme geometry that must never touch a
 * pixel outside the clip or set the changed mark.
 */
#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOpFunctor.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "graphics/kernels/MFillPolygonKernel.h"
#include "graphics/kernels/MLineKernel.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Every canvas starts from this fill, and Untouched and Blank compare against it byte for byte.
const MColor Background(40, 80, 120, 160);
const MColor Ink(30, 60, 90, 200);

// Each test builds its own Canvas, so drawer state such as an open poly-line never carries over
// from one case to the next.
struct Canvas {
    MBitmap bitmap {64, 64};
    MDrawerToMBitmap drawer;
    Canvas()
    {
        bitmap.Fill(Background);
        // The mark is cleared after the fill, so a later IsChanged check sees only what the
        // drawing calls did to it.
        bitmap.SetChanged(0);
        drawer.SetTarget(&bitmap);
    }
    bool Same(const MBitmap& other) const
    {
        // The byte count is 64 x 64 pixels at 4 bytes each, which matches the size of every bitmap
        // these tests build.
        return std::memcmp(bitmap.GetData(), other.GetData(), size_t(64 * 64 * 4)) == 0;
    }
    bool Untouched() const
    {
        // This builds a fresh background bitmap on each call, which gives the same picture as
        // Blank.
        MBitmap blank(64, 64);
        blank.Fill(Background);
        return Same(blank);
    }
};

MBitmap Blank()
{
    MBitmap b(64, 64);
    b.Fill(Background);
    return b;
}

// Copies the points into an MList in the given order, so vertices can be written inline at each
// call.
template <class Point>
MList<Point> List(std::initializer_list<Point> points)
{
    MList<Point> list;
    for (const Point& p : points)
        list.Add(p);
    return list;
}

using Primitive = std::function<void(MDrawerToMBitmap&, MColorOp)>;

// Every primitive of the line and polygon share, on ordinary geometry.
std::vector<std::pair<const char*, Primitive>> Primitives()
{
    // Each lambda takes the operation as an argument, so one test can run identical geometry under
    // both valid and invalid operations. In the poly-line entries the first point uses the default
    // style and only draws nothing but the current point. The second point carries op, so the one
    // segment drawn depends on op alone.
    return {
        {"Line(int)",
         [](MDrawerToMBitmap& d, MColorOp op) {
             d.Line(MPoint(1, 1), MPoint(40, 20), MLineStyle(Ink, op, 1));
         }},
        {"Line(double)",
         [](MDrawerToMBitmap& d, MColorOp op) {
             d.Line(MPointDouble(1.5, 1), MPointDouble(40, 20.25), MLineStyle(Ink, op, 1));
         }},
        {"PolyLineAddPoint(int)",
         [](MDrawerToMBitmap& d, MColorOp op) {
             d.PolyLineAddPoint(MPoint(2, 2), MLineStyle(Ink));
             d.PolyLineAddPoint(MPoint(30, 9), MLineStyle(Ink, op, 1));
             d.PolyLineEnd();
         }},
        {"PolyLineAddPoint(double)",
         [](MDrawerToMBitmap& d, MColorOp op) {
             d.PolyLineAddPoint(MPointDouble(2, 2), MLineStyle(Ink));
             d.PolyLineAddPoint(MPointDouble(30.5, 9), MLineStyle(Ink, op, 1));
             d.PolyLineEnd();
         }},
        {"FillTriangle",
         [](MDrawerToMBitmap& d, MColorOp op) {
             d.FillTriangle(MPoint(0, 0), MPoint(50, 5), MPoint(9, 60), Ink, op);
         }},
        {"PolyLine(int)",
         [](MDrawerToMBitmap& d, MColorOp op) {
             // The trailing MPoint(1, 1) is the offset that is added to every vertex before
             // drawing.
             d.PolyLine(List<MPoint>({{0, 0}, {30, 40}, {60, 3}}), MLineStyle(Ink, op, 1), MPoint(1, 1));
         }},
        {"PolyLine(double)",
         [](MDrawerToMBitmap& d, MColorOp op) {
             d.PolyLine(List<MPointDouble>({{0, 0}, {30.5, 40}, {60, 3}}), MLineStyle(Ink, op, 1),
                        MPoint(1, 1));
         }},
        {"FillPolygon(int)",
         [](MDrawerToMBitmap& d, MColorOp op) {
             d.FillPolygon(List<MPoint>({{0, 0}, {30, 40}, {60, 3}}), Ink, op, MPoint(1, 1));
         }},
        {"FillPolygon(double)",
         [](MDrawerToMBitmap& d, MColorOp op) {
             d.FillPolygon(List<MPointDouble>({{0, 0}, {30.5, 40}, {60, 3}}), Ink, op, MPoint(1, 1));
         }},
        {"PaintHorizontalPolyLine",
         [](MDrawerToMBitmap& d, MColorOp op) {
             // This is the open-curve form; it strokes the curve under the given style rather than
             // filling below it.
             d.PaintHorizontalPolyLine(List<MPointDouble>({{0, 9}, {30, 40}, {60, 3}}),
                                       MLineStyle(Ink, op, 1), MPoint(0, 0));
         }},
        {"PaintHorizontalGraph to a base line",
         [](MDrawerToMBitmap& d, MColorOp op) {
             // The 50 is the base line that the curve is closed down to;
             // GraphsFillTheClosedCurveAndLeaveItUnchanged checks this shape.
             d.PaintHorizontalGraph(List<MPointDouble>({{0, 9}, {30, 40}, {60, 3}}), 50, Ink, op,
                                    MPoint(0, 0));
         }},
        {"PaintHorizontalGraph between curves",
         [](MDrawerToMBitmap& d, MColorOp op) {
             // Fills the area between an upper curve and a lower curve, both given as point lists.
             d.PaintHorizontalGraph(List<MPointDouble>({{0, 9}, {30, 20}, {60, 3}}),
                                    List<MPointDouble>({{0, 30}, {30, 50}, {60, 33}}), Ink, op, MPoint(0, 0));
         }},
    };
}

} // namespace

// Runs every primitive under the operation values 0, 17, -1 and INT_MIN, all outside 1..16, and
// requires each run to leave the canvas exactly equal to the background.
TEST(LineDrawer, OperationsOutsideOneToSixteenDrawNothing)
{
    for (const auto& [name, draw] : Primitives()) {
        for (int op : {0, 17, -1, INT_MIN}) {
            Canvas c;
            draw(c.drawer, MColorOp(op));
            EXPECT_TRUE(c.Untouched()) << name << " op " << op;
        }
        // This is a control run with Add. Without it, a primitive that never drew at all would
        // pass the loop above. The same run also checks that the kernels leave the changed mark
        // cleared.
        Canvas c;
        draw(c.drawer, MColorOp::Add);
        EXPECT_FALSE(c.Untouched()) << name << " draws with a real operation";
        EXPECT_FALSE(c.bitmap.IsChanged()) << name << ": the kernels leave the changed mark";
    }
}

// Walks the poly-line state step by step. The first point only becomes current, and later points
// draw from the current point. A repeated point and a point under None add no stroke. A separate
// Line call in between disturbs neither the open count nor the current point.
TEST(LineDrawer, PolyLineProtocol)
{
    const MLineStyle add(Ink, MColorOp::Add, 1);
    Canvas c;
    EXPECT_FALSE(c.drawer.IsPolyLineOpen());
    c.drawer.PolyLineAddPoint(MPoint(3, 3), add);
    EXPECT_TRUE(c.drawer.IsPolyLineOpen());
    EXPECT_TRUE(c.Untouched()) << "the first point only becomes current";
    EXPECT_TRUE(c.bitmap.GetCurrentPoint() == MPoint(3, 3));
    c.drawer.PolyLineAddPoint(MPoint(20, 9), add);
    // The repeat of (20, 9) must draw nothing, because the expected bitmap below holds no stroke
    // for it.
    c.drawer.PolyLineAddPoint(MPoint(20, 9), add);
    // None: nothing drawn, the point does not become current, but it counts.
    c.drawer.PolyLineAddPoint(MPoint(60, 60), MLineStyle(Ink, MColorOp::None, 1));
    EXPECT_TRUE(c.bitmap.GetCurrentPoint() == MPoint(20, 9));
    c.drawer.PolyLineAddPoint(MPoint(5, 30), add);
    // A line in between leaves the count and the current point alone.
    c.drawer.Line(MPoint(0, 63), MPoint(63, 63), add);
    EXPECT_TRUE(c.bitmap.GetCurrentPoint() == MPoint(5, 30));
    // Ending closes the poly-line but keeps the current point; only a new first point replaces it.
    c.drawer.PolyLineEnd();
    EXPECT_FALSE(c.drawer.IsPolyLineOpen());
    EXPECT_TRUE(c.bitmap.GetCurrentPoint() == MPoint(5, 30)) << "the end keeps the current point";

    // The expected picture is built directly with the kernel under the same Add functor, in
    // drawing order. The drawer's result must match it byte for byte, including the Line drawn in
    // between.
    MBitmap expected = Blank();
    const MColorOpFunctor<MColorOp::Add> f(Ink);
    MColorOpKernel::Line(expected, 3, 3, 20, 9, f);
    MColorOpKernel::Line(expected, 20, 9, 5, 30, f);
    MColorOpKernel::Line(expected, 0, 63, 63, 63, f);
    EXPECT_TRUE(c.Same(expected));

    // After the end, the next point starts a new poly-line and draws nothing.
    c.drawer.PolyLineAddPoint(MPoint(40, 40), add);
    EXPECT_TRUE(c.Same(expected));
    EXPECT_TRUE(c.bitmap.GetCurrentPoint() == MPoint(40, 40));
    c.drawer.PolyLineEnd();

    // The double form shares the count but keeps its own current point; a
    // first point under None is stored all the same.
    Canvas d;
    d.drawer.PolyLineAddPoint(MPointDouble(2.5, 2), MLineStyle(Ink, MColorOp::None, 1));
    EXPECT_TRUE(d.drawer.IsPolyLineOpen());
    EXPECT_EQ(d.bitmap.GetCurrentPointDouble().x, 2.5);
    d.drawer.PolyLineAddPoint(MPointDouble(30, 12.5), add);
    MBitmap expectedDouble = Blank();
    // The expected segment starts at the point that was given under None, so that stored point is
    // where the next segment begins.
    MColorOpKernel::Line(expectedDouble, MPointDouble(2.5, 2), MPointDouble(30, 12.5), f);
    EXPECT_TRUE(d.Same(expectedDouble));
}

// PaintHorizontalGraph with a base line fills the curve closed down to that line. The test
// compares the result with FillPolygon on the matching outline and checks that the caller's const
// list still holds its points afterwards. It then does the same for the two-curve form. A single
// point or an empty list encloses no area.
TEST(LineDrawer, GraphsFillTheClosedCurveAndLeaveItUnchanged)
{
    const MList<MPointDouble> curve = List<MPointDouble>({{0, 5}, {10, 8}});
    Canvas c;
    c.drawer.PaintHorizontalGraph(curve, 20, Ink, MColorOp::Add, MPoint(3, 4));
    ASSERT_EQ(curve.GetCount(), 2);
    EXPECT_TRUE(curve.GetItem(1) == MPointDouble(10, 8));
    MBitmap expected = Blank();
    // The curve (0,5),(10,8) closed to base 20 gives this quad: the two curve points, then (10,20)
    // and (0,20) below the ends.
    MList<MPoint> quad = List<MPoint>({{0, 5}, {10, 8}, {10, 20}, {0, 20}});
    MColorOpKernel::FillPolygon(expected, quad, MPoint(3, 4), MColorOpFunctor<MColorOp::Add>(Ink));
    EXPECT_TRUE(c.Same(expected)) << "the base line moves with the offset";

    const MList<MPointDouble> upper = List<MPointDouble>({{0, 2}, {20, 10}, {40, 4}});
    const MList<MPointDouble> lower = List<MPointDouble>({{0, 30}, {40, 25}});
    Canvas p;
    p.drawer.PaintHorizontalGraph(upper, lower, Ink, MColorOp::Add, MPoint(0, 0));
    EXPECT_EQ(upper.GetCount(), 3);
    EXPECT_EQ(lower.GetCount(), 2);
    MBitmap pentagon = Blank();
    // The upper curve is taken forward and the lower curve backward, so (40,25) comes before
    // (0,30) to close the outline.
    MList<MPoint> outline = List<MPoint>({{0, 2}, {20, 10}, {40, 4}, {40, 25}, {0, 30}});
    MColorOpKernel::FillPolygon(pentagon, outline, MPoint(0, 0), MColorOpFunctor<MColorOp::Add>(Ink));
    EXPECT_TRUE(p.Same(pentagon));

    Canvas one;
    // A one-point curve, a one-point upper curve and an empty curve each bound no area, so the
    // canvas must stay untouched.
    one.drawer.PaintHorizontalGraph(List<MPointDouble>({{5, 5}}), 20, Ink, MColorOp::Add, MPoint(0, 0));
    one.drawer.PaintHorizontalGraph(List<MPointDouble>({{5, 5}}), List<MPointDouble>({{5, 9}, {6, 9}}), Ink,
                                    MColorOp::Add, MPoint(0, 0));
    one.drawer.PaintHorizontalGraph(MList<MPointDouble>(), 20, Ink, MColorOp::Add, MPoint(0, 0));
    EXPECT_TRUE(one.Untouched());
}

// For each of the 16 operations, this feeds NaN, infinities, huge doubles, int limits and extreme
// offsets to every primitive on a bitmap clipped to (8,8)-(55,55). It then counts the pixels
// outside that rectangle which differ from the background; the count must be zero.
TEST(LineDrawer, GuardBandSurvivesHostileGeometry)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    const std::vector<MPointDouble> doubles {
        {nan, 5},        {5, nan}, {inf, 5}, {-inf, -inf}, {1e300, -1e300}, {-1e300, 20}, {40000, 30},
        {-40000, -3000}, {30, 30}, {8, 8},   {55, 55},     {55.999, 7.5},   {4e9, 20},    {20, -4e9}};
    const std::vector<MPoint> ints {
        {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, 30}, {30, INT_MAX}, {40000, 30},
        {-40000, -3000},    {30, 30},           {8, 8},        {55, 55},      {7, 56}};
    // Offsets at the int limits push vertex plus offset beyond the int32 range for almost every
    // vertex in the lists above.
    const std::vector<MPoint> offsets {{0, 0}, {INT_MAX, INT_MAX}, {INT_MIN, 5}};
    for (int op = 1; op <= 16; ++op) {
        MBitmap target(64, 64);
        target.Fill(Background);
        target.SetClipRect(MRect(8, 8, 55, 55));
        // The clip area is painted another colour first; pixels inside the clip are never checked,
        // so drawing there is allowed.
        for (int y = 8; y <= 55; ++y)
            for (int x = 8; x <= 55; ++x)
                *target.GetPixelAddress(x, y) = MColor(1, 2, 3, 4);
        target.SetChanged(0);
        MDrawerToMBitmap drawer;
        drawer.SetTarget(&target);
        const MLineStyle style(Ink, MColorOp(op), 1);
        for (const MPointDouble& a : doubles)
            for (const MPointDouble& b : doubles) {
                drawer.Line(a, b, style);
                // Each pair also feeds the open poly-line, so segments join consecutive pairs too,
                // such as one pair's b to the next pair's a.
                drawer.PolyLineAddPoint(a, style);
                drawer.PolyLineAddPoint(b, style);
                for (const MPoint& offset : offsets) {
                    drawer.FillPolygon(List<MPointDouble>({a, b, MPointDouble(30, 30)}), Ink, MColorOp(op),
                                       offset);
                    drawer.PolyLine(List<MPointDouble>({a, b, a}), style, offset);
                }
                // INT_MAX as the base line puts the closing edge as far down as an int allows.
                drawer.PaintHorizontalGraph(List<MPointDouble>({a, b}), INT_MAX, Ink, MColorOp(op),
                                            MPoint(0, 0));
                drawer.PaintHorizontalGraph(List<MPointDouble>({a, b}), List<MPointDouble>({b, a}), Ink,
                                            MColorOp(op), MPoint(0, 0));
            }
        // This closes the double poly-line before the integer loop adds points, because the two
        // forms share one open count.
        drawer.PolyLineEnd();
        for (const MPoint& a : ints)
            for (const MPoint& b : ints) {
                drawer.Line(a, b, style);
                drawer.PolyLineAddPoint(a, style);
                drawer.PolyLineAddPoint(b, style);
                drawer.FillTriangle(a, b, MPoint(30, 30), Ink, MColorOp(op));
                for (const MPoint& offset : offsets) {
                    drawer.FillPolygon(List<MPoint>({a, b, MPoint(9, 50)}), Ink, MColorOp(op), offset);
                    drawer.PolyLine(List<MPoint>({a, b}), style, offset);
                }
            }
        // Covers the degenerate lists, empty and single-point, under each offset.
        for (const MPoint& offset : offsets) {
            drawer.FillPolygon(MList<MPoint>(), Ink, MColorOp(op), offset);
            drawer.FillPolygon(MList<MPointDouble>(), Ink, MColorOp(op), offset);
            drawer.PolyLine(MList<MPoint>(), style, offset);
            drawer.PolyLine(List<MPoint>({MPoint(20, 20)}), style, offset);
            drawer.PolyLine(List<MPointDouble>({MPointDouble(20, 20)}), style, offset);
            drawer.FillPolygon(List<MPoint>({MPoint(20, 20)}), Ink, MColorOp(op), offset);
        }
        // Only pixels outside the clip are counted, since anything inside it may change.
        int changed = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (!MRect(8, 8, 55, 55).Contains(x, y) && !(target.GetPixel(x, y) == Background))
                    ++changed;
        EXPECT_EQ(changed, 0) << "op " << op;
        // The kernels must leave the changed mark cleared even across this whole hostile run.
        EXPECT_FALSE(target.IsChanged()) << "op " << op;
    }
}
