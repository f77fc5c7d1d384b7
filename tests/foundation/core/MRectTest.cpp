/*
 * Checks the integer rectangle with inclusive corners: the default is the empty (0, 0, -1, -1),
 * size is x2 - x1 + 1, and a rectangle is empty when x1 > x2 or y1 > y2. Intersection and union
 * are checked against hand tables and then point by point over a grid that covers every case's
 * coordinates. Later cases cover aliasing in SetIntersection, normalizing, offsetting, deflating
 * and the two ways of keeping a rectangle inside bounds.
 */
#include "foundation/core/MRect.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print rectangles in failure messages; static keeps the overload local to this test
// file.
static std::ostream& operator<<(std::ostream& out, const MRect& r)
{
    return out << "(" << r.x1 << ", " << r.y1 << ", " << r.x2 << ", " << r.y2 << ")";
}

TEST(MRect, EmptyAndOnePixelRectangles)
{
    const MRect empty;
    // Both corners are inclusive, so (0, 0, -1, -1) has width and height 0 and contains no point.
    EXPECT_EQ(empty, MRect(0, 0, -1, -1));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetSize(), MPoint(0, 0));
    EXPECT_FALSE(empty.Contains(0, 0));

    const MRect pixel(0, 0, 0, 0);
    EXPECT_FALSE(pixel.IsEmpty());
    // A single pixel has equal corners and size 1 x 1.
    EXPECT_EQ(pixel.GetSize(), MPoint(1, 1));
    EXPECT_TRUE(pixel.Contains(0, 0));

    MRect r(3, 4, 9, 12);
    EXPECT_EQ(r.SetEmpty(), MRect());
    EXPECT_TRUE(MRect(5, 0, 4, 10).IsEmpty());
    EXPECT_TRUE(MRect(0, 5, 10, 4).IsEmpty());
}

TEST(MRect, ContainsIncludesAllFourEdges)
{
    const MRect r(2, 3, 8, 9);
    struct Case {
        int x, y;
        bool inside;
    };
    const Case cases[] = {{2, 3, true},  {8, 9, true},  {8, 3, true},  {2, 9, true},  {5, 6, true},
                          {1, 3, false}, {9, 3, false}, {2, 2, false}, {2, 10, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(r.Contains(c.x, c.y), c.inside) << c.x << ", " << c.y;
        EXPECT_EQ(r.Contains(MPoint(c.x, c.y)), c.inside) << c.x << ", " << c.y;
    }
    EXPECT_TRUE(r.ContainsX(2) && r.ContainsX(8) && !r.ContainsX(1) && !r.ContainsX(9));
    EXPECT_TRUE(r.ContainsY(3) && r.ContainsY(9) && !r.ContainsY(2) && !r.ContainsY(10));
    EXPECT_FALSE(MRect(10, 10, 2, 3).Contains(5, 5)) << "an inverted rectangle contains nothing";
}

TEST(MRect, IntersectionAndUnion)
{
    const MRect empty;
    const MRect inverted(10, 10, 2, 3);
    struct Case {
        const char* what;
        MRect a, b;
        MRect intersection;
        bool intersectionEmpty;
        MRect united;
    };
    // Intersection takes the larger x1/y1 and the smaller x2/y2 and keeps the result even when
    // inverted: (0..4) with (5..8) gives x 5..4, which is empty.
    const Case cases[] = {
        {"overlap", MRect(0, 0, 9, 9), MRect(5, 5, 14, 14), MRect(5, 5, 9, 9), false, MRect(0, 0, 14, 14)},
        {"nested", MRect(0, 0, 9, 9), MRect(2, 3, 4, 5), MRect(2, 3, 4, 5), false, MRect(0, 0, 9, 9)},
        {"touching edge", MRect(0, 0, 4, 4), MRect(4, 0, 8, 4), MRect(4, 0, 4, 4), false, MRect(0, 0, 8, 4)},
        {"adjacent", MRect(0, 0, 4, 4), MRect(5, 0, 8, 4), MRect(5, 0, 4, 4), true, MRect(0, 0, 8, 4)},
        {"disjoint", MRect(0, 0, 2, 2), MRect(10, 10, 12, 12), MRect(10, 10, 2, 2), true,
         MRect(0, 0, 12, 12)},
        {"with empty", MRect(3, 3, 6, 6), empty, MRect(3, 3, -1, -1), true, MRect(3, 3, 6, 6)},
        {"empty with", empty, MRect(3, 3, 6, 6), MRect(3, 3, -1, -1), true, MRect(3, 3, 6, 6)},
        {"with inverted", MRect(0, 0, 20, 20), inverted, MRect(10, 10, 2, 3), true, MRect(0, 0, 20, 20)},
        {"inverted with", inverted, MRect(4, 4, 5, 5), MRect(10, 10, 2, 3), true, MRect(4, 4, 5, 5)},
        {"negative", MRect(-10, -10, -1, -1), MRect(-5, -20, 5, -5), MRect(-5, -10, -1, -5), false,
         MRect(-10, -20, 5, -1)},
    };
    for (const Case& c : cases) {
        const MRect i = c.a.GetIntersection(c.b);
        EXPECT_EQ(i, c.intersection) << c.what << ": the empty result is kept as it comes out";
        EXPECT_EQ(i.IsEmpty(), c.intersectionEmpty) << c.what;
        EXPECT_EQ(c.b.GetIntersection(c.a), c.intersection) << c.what << " (swapped)";

        MRect u = c.a;
        EXPECT_EQ(u.Union(c.b), c.united) << c.what;

        // Every point of the intersection lies in both; every point of either lies in the union.
        for (int y = -22; y <= 22; ++y) {
            for (int x = -22; x <= 22; ++x) {
                const bool inA = c.a.Contains(x, y), inB = c.b.Contains(x, y);
                ASSERT_EQ(i.Contains(x, y), inA && inB) << c.what << " at " << x << ", " << y;
                ASSERT_TRUE(!(inA || inB) || u.Contains(x, y)) << c.what << " at " << x << ", " << y;
            }
        }
    }
}

TEST(MRect, SetIntersectionMayNameItselfAsAnOperand)
{
    MRect r(0, 0, 9, 9);
    // The rectangle may be its own operand on either side; the result must match the intersection
    // of the original values.
    r.SetIntersection(r, MRect(5, 2, 20, 7));
    EXPECT_EQ(r, MRect(5, 2, 9, 7));
    MRect s(1, 1, 4, 4);
    s.SetIntersection(MRect(0, 0, 2, 9), s);
    EXPECT_EQ(s, MRect(1, 1, 2, 4));
}

TEST(MRect, OffsetDeflateNormalizeAndCorners)
{
    MRect r(10, 10, 2, 3);
    r.Normalize();
    EXPECT_EQ(r, MRect(2, 3, 10, 10));

    r.Offset(-2, 5);
    EXPECT_EQ(r, MRect(0, 8, 8, 15));
    // Deflate moves x1 and x2 inward by 2 and y1 and y2 by 3: (0, 8, 8, 15) becomes (2, 11, 6,
    // 12).
    r.Deflate(2, 3);
    EXPECT_EQ(r, MRect(2, 11, 6, 12));
    r.Deflate(MPoint(-1));
    EXPECT_EQ(r, MRect(1, 10, 7, 13)) << "a negative amount inflates";
    // Deflating by 4 makes x1 5 and x2 3, an inverted and so empty rectangle, which is returned as
    // is.
    EXPECT_EQ(r.GetDeflated(MPoint(4, 0)), MRect(5, 10, 3, 13));
    EXPECT_TRUE(r.GetDeflated(MPoint(4, 0)).IsEmpty());

    EXPECT_EQ(r.GetTopLeft(), MPoint(1, 10));
    EXPECT_EQ(r.GetTopRight(), MPoint(7, 10));
    EXPECT_EQ(r.GetBottomLeft(), MPoint(1, 13));
    EXPECT_EQ(r.GetBottomRight(), MPoint(7, 13));
    EXPECT_EQ(r.GetSize(), MPoint(7, 4));
}

TEST(MRect, MoveInsideAndFitInside)
{
    const MRect bounds(0, 0, 1919, 1039);
    struct Case {
        MRect rect;
        MRect moved;
        MRect fitted;
    };
    const Case cases[] = {
        {MRect(10, 10, 109, 109), MRect(10, 10, 109, 109), MRect(10, 10, 109, 109)},
        {MRect(1900, 10, 1999, 109), MRect(1820, 10, 1919, 109), MRect(1820, 10, 1919, 109)},
        {MRect(-50, -20, 49, 79), MRect(0, 0, 99, 99), MRect(0, 0, 99, 99)},
        // Larger than the bounds: the left and top edges win.
        {MRect(100, 100, 3099, 2099), MRect(0, 0, 2999, 1999), MRect(0, 0, 1919, 1039)},
        {MRect(2147483000, 0, 2147483600, 9), MRect(1319, 0, 1919, 9), MRect(1319, 0, 1919, 9)},
    };
    for (const Case& c : cases) {
        MRect moved = c.rect;
        moved.MoveInside(bounds);
        EXPECT_EQ(moved, c.moved) << moved.x1 << "," << moved.y1 << "," << moved.x2 << "," << moved.y2;
        MRect fitted = c.rect;
        fitted.FitInside(bounds);
        EXPECT_EQ(fitted, c.fitted) << fitted.x1 << "," << fitted.y1 << "," << fitted.x2 << "," << fitted.y2;
    }
}
