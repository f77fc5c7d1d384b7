#pragma once

#include "foundation/core/MRect.h"

// A rectangle of doubles, inclusive like MRect and built from one edge for
// edge. It is empty unless right exceeds left and bottom exceeds top by more
// than the comparison tolerance, so one column or one row holds no line.
class MRectDouble {
public:
    MRectDouble() = default;
    MRectDouble(double left, double top, double right, double bottom)
        : x1(left),
          y1(top),
          x2(right),
          y2(bottom)
    {
    }
    explicit MRectDouble(const MRect& r) : x1(r.x1), y1(r.y1), x2(r.x2), y2(r.y2) {}

    bool IsEmpty() const;

    double x1 = 0;
    double y1 = 0;
    double x2 = -1;
    double y2 = -1;
};

// Clips the segment p1-p2 to the rectangle by region codes. True when a part
// remains: p1 and p2 are then its ends, p1 the left one. The integer form
// divides with truncation toward zero; its products are 64-bit. The double
// form rejects segments with a coordinate that is not finite.
bool MClipLineToRect(const MRect& rect, MPoint& p1, MPoint& p2);
bool MClipLineToRect(const MRectDouble& rect, MPointDouble& p1, MPointDouble& p2);
