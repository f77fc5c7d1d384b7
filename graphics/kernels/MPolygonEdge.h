#pragma once

#include <cstdint>

// One non-horizontal edge of a filled polygon. x is the edge's position on
// the current row in 16.16 fixed point; it is kept in 64 bits, so vertices
// anywhere in the 32-bit range fill without wrapping.
struct MPolygonEdge {
    int64_t x = 0;
    int32_t xTop = 0;
    int32_t yTop = 0;
    int32_t xBottom = 0;
    int32_t yBottom = 0;
    // +1 when given from the upper end to the lower (or level), else -1.
    int32_t direction = 1;

    // The upper end first; x is left alone.
    void Set(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        if (y1 <= y2) {
            xTop = x1, yTop = y1, xBottom = x2, yBottom = y2, direction = 1;
        } else {
            xTop = x2, yTop = y2, xBottom = x1, yBottom = y1, direction = -1;
        }
    }

    // xTop + (xBottom - xTop) (y - yTop) / (yBottom - yTop) in 16.16, the
    // quotient truncated toward zero.
    int64_t ComputeX(int32_t y) const
    {
        const int64_t top = int64_t(xTop) * 65536;
        if (yBottom == yTop)
            return top;
        const int64_t dx = int64_t(xBottom) - xTop, dy = int64_t(yBottom) - yTop, t = int64_t(y) - yTop;
        // |t| < 2^32, so the product fits 64 bits while |dx| < 2^15.
        if (dx > -32768 && dx < 32768)
            return top + (dx * t * 65536) / dy;
        return top + int64_t((__int128(dx) * t * 65536) / dy);
    }

    // The first column at or right of x, and the last at or left of it.
    int64_t GetCeilX() const { return (x + 65535) >> 16; }
    int64_t GetFloorX() const { return x >> 16; }

    // Half weight on the end rows, so a vertex between two edges of one
    // direction counts once and a top or bottom vertex not at all.
    int32_t GetCrossingWeight(int32_t y) const
    {
        return y == yTop || y == yBottom ? direction : 2 * direction;
    }

    // The order of the edge list: yTop, then x, xBottom and xTop.
    static int CompareTop(const MPolygonEdge& a, const MPolygonEdge& b)
    {
        if (a.yTop != b.yTop)
            return a.yTop < b.yTop ? -1 : 1;
        if (a.x != b.x)
            return a.x < b.x ? -1 : 1;
        if (a.xBottom != b.xBottom)
            return a.xBottom < b.xBottom ? -1 : 1;
        if (a.xTop != b.xTop)
            return a.xTop < b.xTop ? -1 : 1;
        return 0;
    }
};
