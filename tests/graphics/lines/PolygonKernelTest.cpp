/*
 * Tests the polygon fill kernels by running each fill on a fresh 100 x 100 bitmap through a
 * RecordingFunctor and comparing the logged pixels with expected lists. The expected lists are
 * built row by row, shifted copies, clipped subsets or rows read from an oracle file. Polygon and
 * Triangle set up the target, clip and functor for one call each, and Painted turns the log into
 * (x, y) pairs while checking coverage and clip. Comparisons follow the order the pixels were
 * visited unless both sides go through Sorted.
 */
#include "graphics/kernels/MFillEdgesKernel.h"
#include "graphics/kernels/MFillPolygonKernel.h"
#include "graphics/kernels/MFillTriangleKernel.h"
#include "tests/graphics/kernels/RecordingFunctor.h"
#include "tests/graphics/lines/LineCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>
#include <utility>

using test::RecordingFunctor;
using test::Visit;
using test::Whole;

namespace {

using Pixels = std::vector<std::pair<int32_t, int32_t>>;

// Keeps visit order. Each visit is expected at full coverage 255, and any visit outside the clip
// fails the test, so every caller checks both.
Pixels Painted(const RecordingFunctor& f)
{
    Pixels p;
    for (const Visit& v : f.Log()) {
        EXPECT_EQ(v.coverage, 255);
        p.emplace_back(v.x, v.y);
    }
    EXPECT_FALSE(f.WentOutsideClip());
    return p;
}

// Works for MPoint and MPointDouble outlines. FillPolygon is given an MList, so the vector is
// copied into one first. The offset is passed through to the kernel rather than added here.
template <class Point>
Pixels Polygon(const std::vector<Point>& points, MPoint offset = MPoint(0, 0), MRect clip = Whole)
{
    MBitmap target(100, 100);
    target.SetClipRect(clip);
    RecordingFunctor f;
    MList<Point> list;
    for (const Point& p : points)
        list.Add(p);
    MColorOpKernel::FillPolygon(target, list, offset, f);
    return Painted(f);
}

// FillTriangle takes no offset, so tests compare it with Polygon only for unshifted three-point
// outlines.
Pixels Triangle(MPoint a, MPoint b, MPoint c, MRect clip = Whole)
{
    MBitmap target(100, 100);
    target.SetClipRect(clip);
    RecordingFunctor f;
    MColorOpKernel::FillTriangle(target, {a, b, c}, f);
    return Painted(f);
}

// Row y from x1 to x2, for the expected lists.
void AddRow(Pixels& p, int32_t y, int32_t x1, int32_t x2)
{
    // Both ends are inclusive: AddRow(p, 3, 2, 4) adds (2,3), (3,3) and (4,3); x2 < x1 adds
    // nothing.
    for (int32_t x = x1; x <= x2; ++x)
        p.emplace_back(x, y);
}

// Lets a test check that the offset argument moves the fill by exactly (dx, dy).
Pixels Shifted(Pixels p, int32_t dx, int32_t dy)
{
    for (auto& [x, y] : p)
        x += dx, y += dy;
    return p;
}

// Used where reversing or rotating the vertex list may change the visit order but must not change
// which pixels are painted.
Pixels Sorted(Pixels p)
{
    std::sort(p.begin(), p.end());
    return p;
}

} // namespace

TEST(PolygonFill, PaintsTheClosedPolygonWithItsBoundary)
{
    Pixels triangle;
    for (int32_t y = 0; y <= 10; ++y)
        AddRow(triangle, y, 0, 10 - y);
    // Row y spans 0..10-y, so the rows hold 11 + 10 + ... + 1 = 66 pixels, and the hypotenuse
    // pixels are included.
    ASSERT_EQ(triangle.size(), 66u);
    EXPECT_EQ(Polygon<MPoint>({{0, 0}, {10, 0}, {0, 10}}), triangle);
    EXPECT_EQ(Triangle({0, 0}, {10, 0}, {0, 10}), triangle);
    EXPECT_EQ(Polygon<MPoint>({{0, 0}, {10, 0}, {0, 10}}, {5, 5}), Shifted(triangle, 5, 5));
    // The coordinates 0.9 and 10.9 fill exactly the pixels of 0 and 10.
    EXPECT_EQ(Polygon<MPointDouble>({{0.9, 0.9}, {10.9, 0.9}, {0.9, 10.9}}), triangle)
        << "truncated vertices";

    Pixels rectangle;
    for (int32_t y = 0; y <= 5; ++y)
        AddRow(rectangle, y, 0, 10);
    EXPECT_EQ(Polygon<MPoint>({{0, 0}, {10, 0}, {10, 5}, {0, 5}}), rectangle);

    Pixels pointed;
    // Row y spans y..8-y, so row 4 narrows to the single pixel (4, 4).
    for (int32_t y = 0; y <= 4; ++y)
        AddRow(pointed, y, y, 8 - y);
    EXPECT_EQ(Triangle({0, 0}, {8, 0}, {4, 4}), pointed) << "the lower vertex as a single pixel";
}

TEST(PolygonFill, DegenerateOutlines)
{
    EXPECT_TRUE(Polygon<MPoint>({}).empty());
    EXPECT_TRUE(Polygon<MPointDouble>({}).empty());
    EXPECT_TRUE(Polygon<MPoint>({{4, 4}}).empty());
    // Zero height paints nothing, even though the three points span 19 columns.
    EXPECT_TRUE(Polygon<MPoint>({{1, 4}, {9, 4}, {20, 4}}).empty()) << "all on one row";
    EXPECT_TRUE(Triangle({1, 4}, {1, 4}, {1, 4}).empty());
    // Along a segment and back: one pixel per row, at the ceiling of its x.
    EXPECT_EQ(Polygon<MPoint>({{0, 0}, {10, 1}}), (Pixels {{0, 0}, {10, 1}}));
    // Here x = y / 2: row 1 gives 0.5, ceiling 1; row 3 gives 1.5, ceiling 2; row 5 gives 2.5,
    // ceiling 3. The even rows land exactly on 1, 2 and 3.
    EXPECT_EQ(Polygon<MPoint>({{0, 0}, {3, 6}}),
              (Pixels {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}, {3, 5}, {3, 6}}));
    // Two edges less than a pixel apart: one pixel on every row they share.
    const Pixels sliver = Polygon<MPoint>({{10, 0}, {10, 20}, {11, 0}});
    // The edges (10,0)-(10,20) and (11,0)-(10,20) share rows 0..20, which makes 21 distinct rows.
    std::set<int32_t> rows;
    for (const auto& [x, y] : sliver)
        rows.insert(y);
    EXPECT_EQ(rows.size(), 21u);
    EXPECT_EQ(sliver.size(), 21u + 1u) << "row 0 is a real span of two pixels";
    // A vertex at x = -0.5 lies at column 0.
    EXPECT_EQ(Polygon<MPointDouble>({{-0.5, 0}, {4, 0}, {-0.5, 4}}),
              Polygon<MPoint>({{0, 0}, {4, 0}, {0, 4}}));
}

TEST(PolygonFill, NonZeroWindingAndVertexOrder)
{
    // A five-pointed star in one crossing outline: the centre is painted.
    const std::vector<MPoint> star {{50, 10}, {73, 80}, {13, 36}, {87, 36}, {27, 80}};
    // The pentagram's centre is wound twice, so a non-zero rule paints it. An even-odd rule would
    // leave it empty.
    const Pixels painted = Polygon(star);
    EXPECT_NE(std::find(painted.begin(), painted.end(), std::make_pair(50, 50)), painted.end());
    // Twice around in the same sense paints once.
    const std::vector<MPoint> twice {{10, 10}, {40, 10}, {40, 40}, {10, 40},
                                     {10, 10}, {40, 10}, {40, 40}, {10, 40}};
    EXPECT_EQ(Polygon(twice), Polygon<MPoint>({{10, 10}, {40, 10}, {40, 40}, {10, 40}}));

    // Fixed seed, so the 60 random outlines repeat on every run. Coordinates from -10 to 110 put
    // some vertices off the target, and there are 3 to 8 vertices each.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> coordinate(-10, 110);
    for (int i = 0; i < 60; ++i) {
        std::vector<MPoint> points(size_t(3 + i % 6));
        for (MPoint& p : points)
            p = MPoint(coordinate(random), coordinate(random));
        // Reversing flips the sign of every winding, which the non-zero rule ignores. Rotating
        // only changes the starting vertex.
        std::vector<MPoint> reversed(points.rbegin(), points.rend());
        std::vector<MPoint> rotated(points);
        std::rotate(rotated.begin(), rotated.begin() + 1, rotated.end());
        const Pixels expected = Sorted(Polygon(points));
        EXPECT_EQ(Sorted(Polygon(reversed)), expected);
        EXPECT_EQ(Sorted(Polygon(rotated)), expected);
    }
}

TEST(PolygonFill, ClippingKeepsTheUnclippedPixels)
{
    const std::vector<MPoint> shape {{-20, -30}, {90, 5}, {60, 120}, {5, 60}};
    // The clips are a middle block, the single row 0, the single pixel (40, 40) and the bottom
    // three rows.
    const MRect clips[]
        = {MRect(10, 20, 70, 50), MRect(0, 0, 99, 0), MRect(40, 40, 40, 40), MRect(30, 97, 99, 99)};
    const Pixels all = Polygon(shape);
    for (const MRect& clip : clips) {
        Pixels inside;
        for (const auto& p : all)
            if (clip.Contains(p.first, p.second))
                inside.push_back(p);
        // The filter keeps the unclipped visit order, so clipping must drop pixels without
        // reordering the rest.
        EXPECT_EQ(Polygon(shape, MPoint(0, 0), clip), inside) << clip.x1 << ", " << clip.y1;
    }
    EXPECT_TRUE(Polygon<MPoint>({{0, 60}, {50, 60}, {0, 90}}, {0, 0}, MRect(0, 0, 99, 50)).empty())
        << "below";
    EXPECT_TRUE(Polygon<MPoint>({{60, 0}, {90, 10}, {70, 50}}, {0, 0}, MRect(0, 0, 50, 99)).empty())
        << "right";
    EXPECT_TRUE(Polygon<MPoint>({{0, 0}, {20, 10}, {5, 50}}, {0, 0}, MRect(30, 0, 99, 99)).empty()) << "left";
    // Its right and bottom lie before its left and top, so no pixel is inside.
    EXPECT_TRUE(Polygon<MPoint>({{0, 0}, {20, 10}, {5, 50}}, {0, 0}, MRect(5, 5, 4, 4)).empty())
        << "empty clip";
}

TEST(PolygonFill, EdgeListIsLeftSortedAndOpenListsCloseAtTheLastEdge)
{
    MBitmap target(100, 100);
    RecordingFunctor f;
    MList<MPolygonEdge> edges;
    // Each edge's x starts at its value on its top row before it goes into the list.
    for (auto [x1, y1, x2, y2] : {std::array<int32_t, 4> {30, 20, 40, 5}, {10, 0, 10, 9}, {0, 5, 20, 3}}) {
        MPolygonEdge e;
        e.Set(x1, y1, x2, y2);
        e.x = e.ComputeX(e.yTop);
        edges.Add(e);
    }
    MColorOpKernel::FillEdges(target, edges, f);
    // After the call the list is ordered by yTop (0, 3, 5), whatever order the edges were added
    // in.
    EXPECT_EQ(edges.GetItem(0).yTop, 0);
    EXPECT_EQ(edges.GetItem(1).yTop, 3);
    EXPECT_EQ(edges.GetItem(2).yTop, 5);
    // This edge runs from y 20 up to y 5, and Set stores it with its top first and direction -1.
    EXPECT_EQ(edges.GetItem(2).direction, -1);
    // One edge alone: never back to zero, so each row closes at that edge.
    EXPECT_EQ(Painted(f).front(), std::make_pair(10, 0));
    EXPECT_FALSE(f.WentOutsideClip());

    // The fill ends at the first row without an edge.
    RecordingFunctor g;
    // Two pairs of vertical edges, on rows 0..2 and rows 10..12, with no edge on rows 3..9.
    MList<MPolygonEdge> apart;
    for (auto [x1, y1, x2, y2] :
         {std::array<int32_t, 4> {0, 0, 0, 2}, {5, 0, 5, 2}, {0, 10, 0, 12}, {5, 10, 5, 12}}) {
        MPolygonEdge e;
        e.Set(x1, y1, x2, y2);
        e.x = e.ComputeX(e.yTop);
        // The x = 0 edge winds +1 and the x = 5 edge winds -1, so each pair encloses the columns
        // between them.
        e.direction = x1 == 0 ? 1 : -1;
        apart.Add(e);
    }
    MColorOpKernel::FillEdges(target, apart, g);
    ASSERT_FALSE(g.Log().empty());
    EXPECT_EQ(g.Log().back().y, 2);
}

TEST(PolygonFill, MatchesTheIndependentOracle)
{
    // Each case holds an outline, an offset, a clip and expected runs of (y, x1, x2).
    const std::vector<test::OracleCase> cases = test::ReadOracleCases("polygon_cases.txt", true);
    ASSERT_GT(cases.size(), 300u);
    int drawn = 0;
    for (const test::OracleCase& c : cases) {
        Pixels painted;
        if (c.kind == "int") {
            std::vector<MPoint> points;
            for (const MPointDouble& p : c.points)
                points.emplace_back(int32_t(p.x), int32_t(p.y));
            painted = Polygon(points, c.offset, c.clip);
            if (points.size() == 3 && c.offset == MPoint(0, 0)) {
                EXPECT_EQ(Triangle(points[0], points[1], points[2], c.clip), painted)
                    << "oracle line " << c.line;
            }
        } else {
            painted = Polygon(c.points, c.offset, c.clip);
        }
        Pixels expected;
        for (const auto& run : c.expected)
            AddRow(expected, int32_t(run[0]), int32_t(run[1]), int32_t(run[2]));
        EXPECT_EQ(painted, expected) << "oracle line " << c.line << " (" << c.kind << ")";
        // Counting non-empty cases keeps the test from passing on a file whose cases mostly paint
        // nothing.
        drawn += expected.empty() ? 0 : 1;
    }
    EXPECT_GT(drawn, 200);
}

TEST(PolygonFill, FarVerticesFillWithoutWrapping)
{
    // Edges far beyond the 16-bit range cross the clip where their geometry
    // says: a huge triangle covers the whole clip, a far thin one covers a
    // line through it.
    EXPECT_EQ(
        Polygon<MPoint>({{-2000000, -2000000}, {2000000, -2000000}, {0, 2000000}}, {0, 0}, MRect(0, 0, 9, 9))
            .size(),
        100u);
    // A square from INT_MIN to INT_MAX still covers all 100 pixels of the 10 x 10 clip.
    EXPECT_EQ(
        Polygon<MPoint>({{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}},
                        {0, 0}, MRect(0, 0, 9, 9))
            .size(),
        100u);
    // The edge from (-100000, 0) to (100000, 2): on row 1 it passes x = 0.
    Pixels wedge = Polygon<MPoint>({{-100000, 0}, {100000, 2}, {100000, 0}}, {0, 0}, MRect(0, 0, 9, 9));
    // Rows 0 and 1 fill the clip. Row 2 only reaches the vertex at x = 100000, which lies outside
    // it.
    Pixels expected;
    AddRow(expected, 0, 0, 9);
    AddRow(expected, 1, 0, 9);
    EXPECT_EQ(wedge, expected);
    // Doubles beyond the integer range are limited to it; NaN counts as 0.
    EXPECT_EQ(
        Polygon<MPointDouble>({{-1e300, -1e300}, {1e300, -1e300}, {0, 1e300}}, {0, 0}, MRect(0, 0, 9, 9))
            .size(),
        100u);
    EXPECT_EQ(Polygon<MPointDouble>({{std::nan(""), 0}, {5, 0}, {0, 5}}),
              Polygon<MPoint>({{0, 0}, {5, 0}, {0, 5}}));
    // Offsets that would overflow stay at the range's end.
    EXPECT_EQ(Polygon<MPoint>({{INT_MAX - 5, 0}, {INT_MAX, 0}, {INT_MAX, 5}}, {10, 0}), Pixels {});
}
