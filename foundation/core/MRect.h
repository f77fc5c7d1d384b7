#pragma once

#include "foundation/core/MPoint.h"

#include <cstdint>

// A rectangle inclusive on all four edges: width x2 - x1 + 1. The empty
// rectangle is (0, 0, -1, -1); any rectangle with x2 < x1 or y2 < y1 is empty.
class MRect {
public:
    MRect() = default;
    MRect(int32_t left, int32_t top, int32_t right, int32_t bottom) : x1(left), y1(top), x2(right), y2(bottom)
    {
    }

    MRect& SetEmpty();
    int32_t GetWidth() const { return x2 - x1 + 1; }
    int32_t GetHeight() const { return y2 - y1 + 1; }
    MPoint GetSize() const { return MPoint(GetWidth(), GetHeight()); }
    bool IsEmpty() const { return x2 < x1 || y2 < y1; }

    bool ContainsX(int32_t x) const { return x1 <= x && x <= x2; }
    bool ContainsY(int32_t y) const { return y1 <= y && y <= y2; }
    bool Contains(int32_t x, int32_t y) const { return ContainsX(x) && ContainsY(y); }
    bool Contains(const MPoint& p) const { return Contains(p.x, p.y); }

    void Offset(int32_t dx, int32_t dy);
    // Moves every edge inward by the amounts; negative amounts inflate.
    void Deflate(int32_t dx, int32_t dy);
    void Deflate(const MPoint& d) { Deflate(d.x, d.y); }
    MRect GetDeflated(const MPoint& d) const;

    // An empty result is kept as it comes out (x2 < x1 or y2 < y1).
    MRect& SetIntersection(const MRect& a, const MRect& b);
    MRect GetIntersection(const MRect& other) const;
    // The smallest rectangle holding both; an empty side adds nothing.
    MRect& Union(const MRect& other);
    void Normalize();
    // Shifts the rectangle into the bounds; where it is larger, its left and top edges win.
    void MoveInside(const MRect& bounds);
    // MoveInside, then cut at the right and bottom of the bounds.
    void FitInside(const MRect& bounds);

    MPoint GetTopLeft() const { return MPoint(x1, y1); }
    MPoint GetTopRight() const { return MPoint(x2, y1); }
    MPoint GetBottomLeft() const { return MPoint(x1, y2); }
    MPoint GetBottomRight() const { return MPoint(x2, y2); }

    bool operator==(const MRect& other) const = default;

    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = -1;
    int32_t y2 = -1;
};
