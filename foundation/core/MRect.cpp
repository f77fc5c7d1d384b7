/*
 * Carries out the edge arithmetic of inclusive rectangles; intersection and union take the min and
 * max of edges, and MoveInside shifts each axis on its own.
 */
#include "foundation/core/MRect.h"

#include <algorithm>
#include <utility>

MRect& MRect::SetEmpty()
{
    *this = MRect();
    return *this;
}

void MRect::Offset(int32_t dx, int32_t dy)
{
    x1 += dx;
    x2 += dx;
    y1 += dy;
    y2 += dy;
}

void MRect::Deflate(int32_t dx, int32_t dy)
{
    x1 += dx;
    x2 -= dx;
    y1 += dy;
    y2 -= dy;
}

MRect MRect::GetDeflated(const MPoint& d) const
{
    MRect r = *this;
    r.Deflate(d);
    return r;
}

// (0, 0, 9, 9) with (5, 5, 20, 20) gives (5, 5, 9, 9); disjoint (0, 0, 3, 3) and (5, 5, 8, 8) give
// (5, 5, 3, 3), which IsEmpty reports as empty.
MRect& MRect::SetIntersection(const MRect& a, const MRect& b)
{
    // Read everything first: a or b may be this rectangle.
    const MRect r(std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2));
    *this = r;
    return *this;
}

MRect MRect::GetIntersection(const MRect& other) const
{
    MRect r;
    r.SetIntersection(*this, other);
    return r;
}

MRect& MRect::Union(const MRect& other)
{
    // Checking emptiness first keeps the empty (0, 0, -1, -1) from pulling the top-left corner
    // towards the origin.
    if (other.IsEmpty())
        return *this;
    if (IsEmpty()) {
        *this = other;
        return *this;
    }
    x1 = std::min(x1, other.x1);
    y1 = std::min(y1, other.y1);
    x2 = std::max(x2, other.x2);
    y2 = std::max(y2, other.y2);
    return *this;
}

void MRect::Normalize()
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
}

void MRect::MoveInside(const MRect& bounds)
{
    // 64-bit shifts: a rectangle far outside cannot overflow on its way back.
    const auto shift = [](int32_t& lo, int32_t& hi, int32_t min, int32_t max) {
        int64_t by = 0;
        if (hi > max)
            by = int64_t(max) - hi;
        // The left bound is tested last, so it wins: x 8..12 in 0..10 shifts by -2 to 6..10, but
        // -5..20 shifts by 5 to 0..25, which FitInside then cuts to 0..10.
        if (int64_t(lo) + by < min)
            by = int64_t(min) - lo;
        lo = int32_t(lo + by);
        hi = int32_t(hi + by);
    };
    shift(x1, x2, bounds.x1, bounds.x2);
    shift(y1, y2, bounds.y1, bounds.y2);
}

void MRect::FitInside(const MRect& bounds)
{
    MoveInside(bounds);
    x2 = std::min(x2, bounds.x2);
    y2 = std::min(y2, bounds.y2);
}
