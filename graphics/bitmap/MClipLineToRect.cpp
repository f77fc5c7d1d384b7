#include "graphics/bitmap/MClipLineToRect.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>

namespace {

// A 64-bit point for the integer form: differences of 32-bit coordinates fit,
// and their products are taken in 128 bits.
struct WidePoint {
    int64_t x, y;
};

// Moves a along the segment: a + (d * n) / m, where |n| <= |m|, so the
// quotient is at most |d|.
int64_t Along(int64_t a, int64_t d, int64_t n, int64_t m) { return a + int64_t((__int128(d) * n) / m); }
template <std::floating_point T>
T Along(T a, T d, T n, T m)
{
    return a + (d * n) / m;
}

// Ends beyond this magnitude would overflow the products of their differences
// in double; such segments are clipped in long double instead.
constexpr double doubleProductLimit = 1e150;

template <typename T>
struct FloatPoint {
    T x, y;
};

template <typename Point, typename Rect>
int RegionCode(const Point& p, const Rect& r)
{
    return (p.x < r.x1 ? 1 : 0) | (p.x > r.x2 ? 2 : 0) | (p.y < r.y1 ? 4 : 0) | (p.y > r.y2 ? 8 : 0);
}

// The steps shared by both forms; the rectangle is not empty.
template <typename Point, typename Rect>
bool ClipSegment(const Rect& r, Point& p1, Point& p2)
{
    if (p1.x > p2.x) {
        const Point t = p1;
        p1 = p2;
        p2 = t;
    }
    int c1 = RegionCode(p1, r), c2 = RegionCode(p2, r);
    if (c1 & c2)
        return false;
    int m = c1 | c2;
    // Both ends beyond one edge were rejected, so no divisor below is zero.
    if (m & 1) {
        p1.y = Along(p1.y, p2.y - p1.y, r.x1 - p1.x, p2.x - p1.x);
        p1.x = r.x1;
    }
    if (m & 2) {
        p2.y = Along(p2.y, -(p2.y - p1.y), p2.x - r.x2, p2.x - p1.x);
        p2.x = r.x2;
    }
    c1 = RegionCode(p1, r);
    c2 = RegionCode(p2, r);
    if (c1 & c2)
        return false;
    m = c1 | c2;
    if (m & 4) {
        if (p1.y < r.y1) {
            p1.x = Along(p1.x, r.y1 - p1.y, p2.x - p1.x, p2.y - p1.y);
            p1.y = r.y1;
        } else {
            p2.x = Along(p2.x, r.y1 - p2.y, p2.x - p1.x, p2.y - p1.y);
            p2.y = r.y1;
        }
    }
    if (m & 8) {
        if (p1.y > r.y2) {
            p1.x = Along(p1.x, -(p2.x - p1.x), p1.y - r.y2, p2.y - p1.y);
            p1.y = r.y2;
        } else {
            p2.x = Along(p2.x, -(p2.x - p1.x), p2.y - r.y2, p2.y - p1.y);
            p2.y = r.y2;
        }
    }
    return true;
}

double Limit(double v, double low, double high) { return v < low ? low : v > high ? high : v; }

} // namespace

bool MRectDouble::IsEmpty() const { return x1 + 1e-20 >= x2 || y1 + 1e-20 >= y2; }

bool MClipLineToRect(const MRect& rect, MPoint& p1, MPoint& p2)
{
    if (rect.IsEmpty())
        return false;
    WidePoint a {p1.x, p1.y}, b {p2.x, p2.y};
    if (!ClipSegment(rect, a, b))
        return false;
    // The ends lie inside the rectangle now, so they fit 32 bits again.
    p1 = MPoint(int32_t(a.x), int32_t(a.y));
    p2 = MPoint(int32_t(b.x), int32_t(b.y));
    return true;
}

bool MClipLineToRect(const MRectDouble& rect, MPointDouble& p1, MPointDouble& p2)
{
    if (rect.IsEmpty())
        return false;
    if (!std::isfinite(p1.x) || !std::isfinite(p1.y) || !std::isfinite(p2.x) || !std::isfinite(p2.y))
        return false;
    const double far = std::max({std::fabs(p1.x), std::fabs(p1.y), std::fabs(p2.x), std::fabs(p2.y)});
    if (far <= doubleProductLimit) {
        if (!ClipSegment(rect, p1, p2))
            return false;
    } else {
        FloatPoint<long double> a {p1.x, p1.y}, b {p2.x, p2.y};
        if (!ClipSegment(rect, a, b))
            return false;
        p1 = MPointDouble(double(a.x), double(a.y));
        p2 = MPointDouble(double(b.x), double(b.y));
    }
    // Rounding may leave an end a unit in the last place outside an edge.
    p1 = MPointDouble(Limit(p1.x, rect.x1, rect.x2), Limit(p1.y, rect.y1, rect.y2));
    p2 = MPointDouble(Limit(p2.x, rect.x1, rect.x2), Limit(p2.y, rect.y1, rect.y2));
    return true;
}
