/*
 * Tests the line clipper MClipLineToRect on integer and double points, and the bitmap calls
 * ClipLine, ClipRect and ClipBlitRect that clip against a bitmap's clip rectangle. The table tests
 * copy each case's ends, clip the copies in place, and compare the returned flag. They compare the
 * clipped ends only when both the code and the table say the line is kept. The random tests check
 * properties instead of exact ends: an exact Liang-Barsky check in doubles bounds the keep
 * decision, a DDA walk shows every pixel of a clipped line lies inside the clip, and each clipped
 * blit must read only inside its source. Integer rectangles include x2 and y2, so MRect(0, 0, 9,
 * 9) keeps column 9 and rejects column 10.
 */
#include "graphics/bitmap/MClipLineToRect.h"
#include "graphics/bitmap/MBitmap.h"
#include "tests/graphics/bitmap/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>

// Lets gtest print integer and double points in the failure messages below.
static std::ostream& operator<<(std::ostream& out, const MPoint& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}
static std::ostream& operator<<(std::ostream& out, const MPointDouble& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

namespace {

// One table row: the rectangle, the two ends passed in, whether the clipper should keep the line,
// and the ends it should leave behind. q1 and q2 are ignored when kept is false.
struct IntCase {
    MRect rect;
    MPoint p1, p2;
    bool kept;
    MPoint q1, q2; // the ends when kept
};

void CheckIntCases(const IntCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const IntCase& c = cases[i];
        // The clipper rewrites its ends in place, so it gets copies and the original ends stay
        // available for the failure messages.
        MPoint p1 = c.p1, p2 = c.p2;
        const bool kept = MClipLineToRect(c.rect, p1, p2);
        EXPECT_EQ(kept, c.kept) << c.p1 << "-" << c.p2 << " against " << c.rect;
        // The ends are compared only when both sides say the line is kept; a wrong flag is
        // reported once by the line above and not again as two meaningless end mismatches.
        if (kept && c.kept) {
            EXPECT_EQ(p1, c.q1) << c.p1 << "-" << c.p2 << " against " << c.rect;
            EXPECT_EQ(p2, c.q2) << c.p1 << "-" << c.p2 << " against " << c.rect;
        }
    }
}

// The pixels of the segment as a plain DDA visits them: rounding the minor
// coordinate at each step of the major one.
template <typename Visit>
void VisitSegment(MPoint a, MPoint b, Visit visit)
{
    // The differences are taken in 64 bits, so ends far apart in int32_t cannot overflow.
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    // n is the number of steps along the major axis; the walk visits n + 1 pixels, both ends
    // included.
    const int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    // A zero-length segment is one pixel; returning here also keeps the division by 2 * n below
    // from dividing by zero.
    if (n == 0) {
        visit(int64_t(a.x), int64_t(a.y));
        return;
    }
    // Each coordinate is a + d * i / n, rounded half away from zero by adding ±n before the
    // truncating division by 2n. For example, dx = 3, n = 4, i = 1 gives (6 + 4) / 8 = 1, so 0.75
    // rounds to 1; dx = -3 gives (-6 - 4) / 8 = -1.
    for (int64_t i = 0; i <= n; ++i)
        visit(a.x + (dx * i * 2 + (dx >= 0 ? n : -n)) / (2 * n),
              a.y + (dy * i * 2 + (dy >= 0 ? n : -n)) / (2 * n));
}

// Whether the exact segment a-b meets the rectangle (Liang-Barsky in doubles).
bool ExactSegmentMeets(double x1, double y1, double x2, double y2, MPoint a, MPoint b)
{
    // t runs along the segment from 0 at a to 1 at b; t0 is the latest entry into the rectangle
    // and t1 the earliest exit.
    double t0 = 0, t1 = 1;
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    // Each index stands for one edge: left, right, top, bottom. The point at t lies on the inner
    // side of edge i when p[i] * t <= q[i]; for the left edge, a.x + t * dx >= x1 becomes -dx * t
    // <= a.x - x1.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - x1, x2 - a.x, a.y - y1, y2 - a.y};
    for (int i = 0; i < 4; ++i) {
        // When p is zero the segment runs parallel to that edge, so it lies either wholly outside
        // it (q < 0) or puts no limit on t.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment crosses the edge going inwards, which raises the entry
        // t0. A positive p means it crosses going outwards, which lowers the exit t1.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    // The comparison includes equality, so a segment that only touches an edge or a corner counts
    // as meeting the rectangle.
    return t0 <= t1;
}

} // namespace

TEST(MClipLineToRect, IntegerCases)
{
    // Inclusive bounds: a 10 by 10 box covering columns and rows 0 to 9.
    const MRect box(0, 0, 9, 9);
    // The clipped ends come back with the smaller x first, except vertical lines, which keep their
    // order. Worked case: (-1, 0)-(2, 3) has slope 1, so clipping at x = 0 gives y = 0 + 1 * 3 / 3
    // = 1, which is (0, 1). Degenerate rectangles with x2 < x1 hold nothing, even for a single
    // point.
    const IntCase cases[] = {
        {box, {-5, 3}, {20, 3}, true, {0, 3}, {9, 3}},
        {box, {20, 3}, {-5, 3}, true, {0, 3}, {9, 3}}, // ends come back left to right
        {box, {-10, -10}, {20, 20}, true, {0, 0}, {9, 9}},
        {box, {-5, 8}, {8, 30}, false, {}, {}}, // passes the corner: rejected after the left clip
        {box, {-1, 0}, {2, 3}, true, {0, 1}, {2, 3}},
        {MRect(0, -5, 9, 9), {-1, 0}, {2, -2}, true, {0, 0}, {2, -2}}, // -2/3 truncates to 0
        {box, {0, 0}, {9, 0}, true, {0, 0}, {9, 0}}, // on the top edge
        {box, {0, -1}, {9, -1}, false, {}, {}}, // one row above it
        {box, {0, 9}, {9, 9}, true, {0, 9}, {9, 9}}, // bottom edge
        {box, {0, 10}, {9, 10}, false, {}, {}},
        {box, {0, 0}, {0, 9}, true, {0, 0}, {0, 9}}, // left edge
        {box, {9, -3}, {9, 30}, true, {9, 0}, {9, 9}}, // right edge, vertical, clipped at both ends
        {box, {10, 0}, {10, 9}, false, {}, {}},
        {box, {4, 30}, {4, -30}, true, {4, 9}, {4, 0}}, // vertical lines keep their order
        {box, {5, 5}, {5, 5}, true, {5, 5}, {5, 5}}, // a point inside
        {box, {10, 5}, {10, 5}, false, {}, {}}, // a point outside
        {box, {-3, 4}, {30, 4}, true, {0, 4}, {9, 4}},
        {box, {3, 3}, {6, 7}, true, {3, 3}, {6, 7}}, // wholly inside: unchanged
        {MRect(4, 4, 4, 4), {0, 0}, {9, 9}, true, {4, 4}, {4, 4}},
        {MRect(4, 0, 4, 9), {4, -5}, {4, 20}, true, {4, 0}, {4, 9}}, // a one-column clip keeps integer lines
        {MRect(0, 0, -1, -1), {0, 0}, {0, 0}, false, {}, {}},
        {MRect(0, 0, -1, -1), {-5, -5}, {5, 5}, false, {}, {}},
    };
    CheckIntCases(cases, std::size(cases));
}

TEST(MClipLineToRect, IntegerCoordinatesNearTheLimits)
{
    const MRect box(0, 0, 9, 9);
    // Spans such as hi - lo do not fit in int32_t, so these cases need wider arithmetic inside the
    // clipper to pass.
    const int32_t lo = INT32_MIN, hi = INT32_MAX;
    // The {hi, lo + 9} case shows the reordering: the line x + y = 8 enters the box at (8, 0) and
    // (0, 8), and it comes back with x ascending as (0, 8)-(8, 0).
    const IntCase cases[] = {
        {box, {lo, 5}, {hi, 5}, true, {0, 5}, {9, 5}},
        {box, {5, lo}, {5, hi}, true, {5, 0}, {5, 9}},
        {box, {lo, lo}, {hi, hi}, true, {0, 0}, {9, 9}},
        {box, {hi, lo}, {lo, hi}, false, {}, {}}, // x + y = -1 passes below the corner
        {box, {hi, lo + 9}, {lo + 9, hi}, true, {0, 8}, {8, 0}}, // x + y = 8
        {box, {lo, hi}, {hi, hi}, false, {}, {}},
        {MRect(lo, lo, hi, hi), {lo, lo}, {hi, hi}, true, {lo, lo}, {hi, hi}},
        {MRect(hi - 9, hi - 9, hi, hi), {lo, lo}, {hi, hi}, true, {hi - 9, hi - 9}, {hi, hi}},
        {MRect(lo, lo, lo + 9, lo + 9), {lo, lo}, {hi, hi}, true, {lo, lo}, {lo + 9, lo + 9}},
    };
    CheckIntCases(cases, std::size(cases));
}

TEST(MClipLineToRect, DoubleCases)
{
    // The double rectangle built from an integer one keeps 0 to 9 as its bounds, so a one-column
    // integer rectangle such as MRect(4, 0, 4, 9) becomes zero wide as a double, and the table
    // expects it to keep nothing.
    const MRectDouble box(MRect(0, 0, 9, 9));
    struct Case {
        MRectDouble rect;
        MPointDouble p1, p2;
        bool kept;
        MPointDouble q1, q2;
    };
    // Every case with a NaN or infinite coordinate in this table expects a rejection, while finite
    // ends as large as 1e308 are still clipped.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    // Here clipping keeps exact fractions: (-1, 0)-(2, -2) crosses x = 0 at y = -2/3, where the
    // integer table truncates it to 0.
    const Case cases[] = {
        {box, {-5, 3}, {20, 3}, true, {0, 3}, {9, 3}},
        {box, {20, 3}, {-5, 3}, true, {0, 3}, {9, 3}},
        {box, {-10, -10}, {20, 20}, true, {0, 0}, {9, 9}},
        {box, {-1, 0}, {2, 3}, true, {0, 1}, {2, 3}},
        {MRectDouble(0, -5, 9, 9), {-1, 0}, {2, -2}, true, {0, -2.0 / 3}, {2, -2}}, // exact division
        {box, {-5, 8}, {8, 30}, false, {}, {}},
        {box, {0, 0}, {9, 0}, true, {0, 0}, {9, 0}},
        {box, {0, -0.5}, {9, -0.5}, false, {}, {}},
        {box, {4.5, 4.5}, {4.5, 4.5}, true, {4.5, 4.5}, {4.5, 4.5}},
        {MRectDouble(MRect(4, 0, 4, 9)), {4, 0}, {4, 9}, false, {}, {}}, // one column is empty here
        {MRectDouble(MRect(0, 4, 9, 4)), {0, 4}, {9, 4}, false, {}, {}},
        {MRectDouble(MRect()), {0, 0}, {0, 0}, false, {}, {}},
        {box, {nan, 0}, {5, 5}, false, {}, {}},
        {box, {5, 5}, {5, nan}, false, {}, {}},
        {box, {-inf, 5}, {inf, 5}, false, {}, {}},
        {box, {5, 5}, {6, inf}, false, {}, {}},
        {box, {-1e308, 5}, {1e308, 5}, true, {0, 5}, {9, 5}},
    };
    for (const Case& c : cases) {
        MPointDouble p1 = c.p1, p2 = c.p2;
        const bool kept = MClipLineToRect(c.rect, p1, p2);
        EXPECT_EQ(kept, c.kept) << c.p1 << "-" << c.p2;
        if (kept && c.kept) {
            // EXPECT_DOUBLE_EQ allows a few units in the last place, since the clipped coordinates
            // come from floating-point division.
            EXPECT_DOUBLE_EQ(p1.x, c.q1.x) << c.p1 << "-" << c.p2;
            EXPECT_DOUBLE_EQ(p1.y, c.q1.y) << c.p1 << "-" << c.p2;
            EXPECT_DOUBLE_EQ(p2.x, c.q2.x) << c.p1 << "-" << c.p2;
            EXPECT_DOUBLE_EQ(p2.y, c.q2.y) << c.p1 << "-" << c.p2;
        }
    }
}

TEST(MClipLineToRect, DoubleEndsBeyondTheProductRange)
{
    // Differences of such ends overflow a double; the line is still found,
    // its ends inside the rectangle to the precision the ends carry.
    const MRectDouble box(MRect(0, 0, 9, 9));
    // Each span is at least 2e308 and exceeds the largest double, so the difference b - a becomes
    // infinite if taken directly; all four lines cross the box.
    const MPointDouble ends[][2] = {{{-1e308, -1e308}, {1e308, 1e308}},
                                    {{-1e308, 1e308}, {1e308, -1e308}},
                                    {{-1.7e308, 4}, {1.7e308, 5}},
                                    {{4, -1.7e308}, {5, 1.7e308}}};
    for (const auto& e : ends) {
        MPointDouble p1 = e[0], p2 = e[1];
        ASSERT_TRUE(MClipLineToRect(box, p1, p2)) << e[0] << "-" << e[1];
        for (const MPointDouble& p : {p1, p2})
            EXPECT_TRUE(p.x >= 0 && p.x <= 9 && p.y >= 0 && p.y <= 9) << e[0] << "-" << e[1] << " gave " << p;
    }
    // A horizontal line at y = -1e308 passes far above the box and must be rejected despite its
    // huge span.
    MPointDouble p1(-1e308, -1e308), p2(1e308, -1e308);
    EXPECT_FALSE(MClipLineToRect(box, p1, p2));
}

TEST(MClipLineToRect, RandomSegmentsStayInsideAndKeepTheirPixels)
{
    // A fixed seed makes every run test the same segments, so a failure can be reproduced.
    std::mt19937 random(16);
    // The clip is offset from the origin on both axes, so an edge test that assumed a zero origin
    // would fail.
    const MRect clip(3, 5, 40, 29);
    // Coordinates from -40 to 80 put ends on every side of the clip as well as inside it.
    std::uniform_int_distribution<int32_t> coordinate(-40, 80);
    int kept = 0;
    for (int i = 0; i < 20000; ++i) {
        const MPoint a(coordinate(random), coordinate(random)), b(coordinate(random), coordinate(random));
        MPoint p1 = a, p2 = b;
        // Truncation moves an end by less than a unit, so the decision can
        // differ from the exact one only within a unit of the edges.
        const bool meetsInner = ExactSegmentMeets(clip.x1 + 1, clip.y1 + 1, clip.x2 - 1, clip.y2 - 1, a, b);
        const bool meetsOuter = ExactSegmentMeets(clip.x1 - 1, clip.y1 - 1, clip.x2 + 1, clip.y2 + 1, a, b);
        // A rejected segment may still graze the clip, but it must not reach the rectangle shrunk
        // by one unit.
        if (!MClipLineToRect(clip, p1, p2)) {
            ASSERT_FALSE(meetsInner) << a << "-" << b << " runs through the rectangle but was rejected";
            continue;
        }
        // A kept segment must at least reach the rectangle grown by one unit.
        ASSERT_TRUE(meetsOuter) << a << "-" << b << " misses the rectangle but was kept";
        ++kept;
        // Kept integer lines always come back left to right.
        ASSERT_LE(p1.x, p2.x);
        // Walking the clipped segment the way a DDA line drawer would must never leave the clip;
        // otherwise drawing it would touch pixels outside.
        VisitSegment(p1, p2, [&](int64_t x, int64_t y) {
            ASSERT_TRUE(clip.Contains(int32_t(x), int32_t(y)))
                << a << "-" << b << " clipped to " << p1 << "-" << p2 << " covers " << x << ", " << y;
        });
        // The clipped ends lie on the segment within the truncation of one step.
        for (const MPoint& p : {p1, p2}) {
            // The cross product divided by the length is the distance of the clipped end from the
            // line through a and b. The limit of 1.5 allows for the truncation of one step, and
            // max(length, 1) avoids dividing by zero when a == b.
            const double cross = double(b.x - a.x) * (p.y - a.y) - double(b.y - a.y) * (p.x - a.x);
            const double length = std::hypot(double(b.x - a.x), double(b.y - a.y));
            ASSERT_LE(std::fabs(cross) / std::max(length, 1.0), 1.5) << a << "-" << b << " end " << p;
        }
    }
    // At least a tenth of the segments must be kept, so the checks above are not passed vacuously.
    EXPECT_GT(kept, 2000);

    const MRectDouble clipDouble(clip);
    std::uniform_real_distribution<double> real(-40, 80);
    // The double clipper gets the same clip as an inclusive double rectangle, and its ends must
    // land within the bounds, edges included.
    for (int i = 0; i < 20000; ++i) {
        MPointDouble p1(real(random), real(random)), p2(real(random), real(random));
        if (!MClipLineToRect(clipDouble, p1, p2))
            continue;
        for (const MPointDouble& p : {p1, p2})
            ASSERT_TRUE(p.x >= clip.x1 && p.x <= clip.x2 && p.y >= clip.y1 && p.y <= clip.y2) << p;
    }
}

TEST(MBaseBitmap, ClipLineUsesTheClipRectangle)
{
    // The bitmap is larger than its clip, so the results below show ClipLine uses the clip
    // rectangle rather than the bitmap's size.
    MBitmap b(20, 20);
    b.SetClipRect(MRect(0, 0, 9, 9));
    MPoint p1(-5, 3), p2(20, 3);
    ASSERT_TRUE(b.ClipLine(p1, p2));
    EXPECT_EQ(p1, MPoint(0, 3));
    EXPECT_EQ(p2, MPoint(9, 3));
    MPointDouble d1(-5, 3), d2(20, 3);
    ASSERT_TRUE(b.ClipLine(d1, d2));
    EXPECT_EQ(d1, MPointDouble(0, 3));
    EXPECT_EQ(d2, MPointDouble(9, 3));
    // The one-column clip keeps the integer line but holds nothing for doubles, following the
    // zero-width double rectangle seen in the double table.
    b.SetClipRect(MRect(4, 0, 4, 19));
    MPoint v1(4, -1), v2(4, 30);
    EXPECT_TRUE(b.ClipLine(v1, v2));
    MPointDouble w1(4, -1), w2(4, 30);
    EXPECT_FALSE(b.ClipLine(w1, w2)) << "a one-column clip holds no double line";

    // A default bitmap has nothing to clip to and rejects even a single point.
    MBitmap empty;
    MPoint e1(0, 0), e2(0, 0);
    EXPECT_FALSE(empty.ClipLine(e1, e2));
}

TEST(MBaseBitmap, ClipRectIntersects)
{
    // ClipRect intersects the given rectangle with the clip in place and returns true when nothing
    // is left.
    MBitmap b(10, 10);
    struct Case {
        MRect clip, given, result;
        bool empty;
    };
    // In the fourth case {8, 0, 9, 9} meets {2, 2, 7, 7} as {8, 2, 7, 7}: x1 > x2, so the result
    // is empty and the call returns true, yet the rectangle still holds the intersected bounds.
    // The last case shows the full int32_t range intersects without overflow.
    const Case cases[] = {
        {{0, 0, 9, 9}, {-5, -5, 3, 4}, {0, 0, 3, 4}, false},
        {{2, 2, 7, 7}, {0, 0, 9, 9}, {2, 2, 7, 7}, false},
        {{2, 2, 7, 7}, {7, 7, 20, 20}, {7, 7, 7, 7}, false},
        {{2, 2, 7, 7}, {8, 0, 9, 9}, {8, 2, 7, 7}, true},
        {{0, 0, -1, -1}, {0, 0, 9, 9}, {0, 0, -1, -1}, true},
        {{0, 0, 9, 9}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 9, 9}, false},
    };
    for (const Case& c : cases) {
        // An empty clip is checked on a default bitmap, which must report every rectangle as
        // clipped away.
        if (c.clip.IsEmpty()) {
            MBitmap none;
            MRect r = c.given;
            EXPECT_TRUE(none.ClipRect(r));
            continue;
        }
        b.SetClipRect(c.clip);
        MRect r = c.given;
        EXPECT_EQ(b.ClipRect(r), c.empty) << c.given << " in " << c.clip;
        EXPECT_EQ(r, c.result) << c.given << " in " << c.clip;
    }
}

TEST(MBaseBitmap, ClipBlitRectMovesTheSourceAlong)
{
    MBitmap target(10, 10);
    // A 4 by 3 source: copied widths are capped at 4 minus the source x and heights at 3 minus the
    // source y.
    MBitmap source(4, 3);
    struct Case {
        MRect clip, destination;
        MPoint sourcePoint;
        bool nothing;
        MRect clipped;
        MPoint clippedSource;
    };
    const int32_t lo = INT32_MIN, hi = INT32_MAX;
    // Traces: in the first case the clip starts at x = 3, so the destination start moves from 0 to
    // 3 and the source x moves by the same 3, leaving 4 - 3 = 1 column, which gives {3, 0, 3, 2}.
    // In the case {lo + 4, lo + 2, 9, 9} read from {lo, lo}, the negative source point pushes the
    // destination start by -lo to (4, 2), and the 4 by 3 source then gives {4, 2, 7, 4}.
    const Case cases[] = {
        // Starting 3 left of the clip reads the source 3 further right.
        {{3, 0, 9, 9}, {0, 0, 9, 9}, {0, 0}, false, {3, 0, 3, 2}, {3, 0}},
        {{3, 0, 9, 9}, {1, 0, 9, 9}, {0, 0}, false, {3, 0, 4, 2}, {2, 0}},
        // A negative source point moves the destination start instead.
        {{0, 0, 9, 9}, {0, 0, 9, 9}, {-2, -1}, false, {2, 1, 5, 3}, {0, 0}},
        // The copied width never exceeds the source width minus the source x.
        {{0, 0, 9, 9}, {1, 1, 9, 9}, {1, 1}, false, {1, 1, 3, 2}, {1, 1}},
        {{0, 0, 9, 9}, {8, 8, 20, 20}, {0, 0}, false, {8, 8, 9, 9}, {0, 0}},
        {{0, 0, 9, 9}, {0, 0, 9, 9}, {4, 0}, true, {}, {}},
        {{0, 0, 9, 9}, {0, 0, 9, 9}, {0, 3}, true, {}, {}},
        {{0, 0, 9, 9}, {5, 5, 4, 9}, {0, 0}, true, {}, {}},
        {{0, 0, 9, 9}, {10, 0, 20, 9}, {0, 0}, true, {}, {}},
        // Far-off coordinates: 64-bit sums, no overflow.
        {{0, 0, 9, 9}, {lo, lo, hi, hi}, {0, 0}, true, {}, {}},
        {{0, 0, 9, 9}, {lo, lo, hi, hi}, {lo, lo}, false, {0, 0, 3, 2}, {0, 0}},
        {{0, 0, 9, 9}, {0, 0, hi, hi}, {hi, hi}, true, {}, {}},
        {{0, 0, 9, 9}, {-4, -2, hi, hi}, {lo + 4, lo + 2}, true, {}, {}},
        {{0, 0, 9, 9}, {lo + 4, lo + 2, 9, 9}, {lo, lo}, false, {4, 2, 7, 4}, {0, 0}},
        {{0, 0, 9, 9}, {-3, -2, 9, 9}, {hi - 3, 0}, true, {}, {}},
    };
    for (const Case& c : cases) {
        target.SetClipRect(c.clip);
        MRect d = c.destination;
        MPoint s = c.sourcePoint;
        // The return value is true when nothing is left to copy; d and s are then not compared.
        const bool nothing = target.ClipBlitRect(d, s, source);
        EXPECT_EQ(nothing, c.nothing) << c.destination << " from " << c.sourcePoint;
        if (!nothing && !c.nothing) {
            EXPECT_EQ(d, c.clipped) << c.destination << " from " << c.sourcePoint;
            EXPECT_EQ(s, c.clippedSource) << c.destination << " from " << c.sourcePoint;
        }
    }

    MBitmap none;
    MRect d(0, 0, 3, 3);
    MPoint s(0, 0);
    // A default bitmap has no clip area, so every blit into it is empty.
    EXPECT_TRUE(none.ClipBlitRect(d, s, source)) << "an empty clip rejects every blit";
    MBitmap noSource;
    d = MRect(0, 0, 3, 3);
    // A default bitmap as the source has no pixels to read.
    EXPECT_TRUE(target.ClipBlitRect(d, s, noSource)) << "an empty source gives nothing";
}

TEST(MBaseBitmap, ClipBlitRectKeepsEverySourceReadInside)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> coordinate(-12, 20);
    MBitmap target(16, 12);
    MBitmap source(5, 7);
    for (int i = 0; i < 20000; ++i) {
        // The random clip often has x1 > x2 or y1 > y2, which makes it empty and exercises the
        // early rejection.
        target.SetClipRect(
            MRect(coordinate(random), coordinate(random), coordinate(random), coordinate(random)));
        MRect d(coordinate(random), coordinate(random), coordinate(random), coordinate(random));
        const MRect given = d;
        // Halving gives source points from -6 to 10, both before and beyond the 5 by 7 source.
        MPoint s(coordinate(random) / 2, coordinate(random) / 2);
        const MPoint givenSource = s;
        if (target.ClipBlitRect(d, s, source))
            continue;
        const MRect clip = target.GetClipRect();
        // Both corners of the clipped destination lie in the clip, so the whole rectangle does.
        ASSERT_TRUE(clip.Contains(d.GetTopLeft()) && clip.Contains(d.GetBottomRight()))
            << given << " from " << givenSource << " clipped to " << d;
        // The source rectangle read, from s to s plus the destination's extent, must lie inside
        // the source.
        ASSERT_TRUE(source.GetRect().Contains(s)
                    && source.GetRect().Contains(s + (d.GetBottomRight() - d.GetTopLeft())))
            << given << " from " << givenSource << " reads from " << s;
        // Every kept pixel reads the source pixel the unclipped blit gave it.
        ASSERT_EQ(s - givenSource, d.GetTopLeft() - given.GetTopLeft());
    }
}
